#pragma once

namespace vetrana {

// The Qt platform plugin (QT_QPA_PLATFORM) that measures and draws text and writes PDF
// without a display: "offscreen" on POSIX, where fontconfig finds the fonts; on Windows,
// whose offscreen plugin has no fonts, "minimal" with the system's fonts.
const char *headlessPlatform();

} // namespace vetrana
