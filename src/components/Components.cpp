// Gives the components library a source file of its own, so it builds
// whatever folders are listed; each folder's sources.cmake adds its files.
