// The components library is built from the subsystem folders.
