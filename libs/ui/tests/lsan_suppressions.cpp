// Qt, fontconfig and the X libraries keep process-wide caches that they never
// free; the leak checker is told about them here, for this test program only.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Core\n"
         "leak:libQt6XcbQpa\n"
         "leak:libxcb\n"
         "leak:libX11\n"
         "leak:libfreetype\n"
         "leak:libdbus\n"
         "leak:libglib\n";
}
