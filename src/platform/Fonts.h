#pragma once

namespace platform {

// The layouts name Verdana and Arial; free fonts with close metrics stand in:
// DejaVu Sans for Verdana, Liberation Sans (metric-compatible) for Arial.
void installFontSubstitutes();

} // namespace platform
