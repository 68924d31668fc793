// What the widget tests' libraries keep for the process's life, which LeakSanitizer would report at exit:
// fontconfig's caches under the widgets' fonts, the screen of Qt 5's offscreen platform plugin, and the web
// views' engine with its caches and script heap.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:libQt5WebKit.so\nleak:libQt5WebKitWidgets.so\nleak:libicuuc.so\nleak:libicui18n.so\n"
           "leak:libsqlite3.so\n";
}
