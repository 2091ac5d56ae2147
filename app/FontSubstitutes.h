#pragma once

namespace vetrana {

// Where the window's fonts (Tahoma, MS Sans Serif) are not installed, asks for the closest
// sans serif faces of about their width before the system's wider default; the window's
// fixed pixel sizes were chosen for those widths.
void useFontSubstitutes();

} // namespace vetrana
