"""The end-to-end harness: what the cases in e2e_app/ and e2e_framework/ and the benchmarks in
native/bench/ do to the program, each verb once.

    runner        a test file's command line: one case a run, on a fresh sandbox
    program       the programs as the driver and the screen know them (Run), their start and end
    sandbox       a private HOME and XDG folders, what was started there, its screenshots folder
    webdriver     a WebDriver client for WebKitWebDriver (Driver)
    page          the page through the driver: find, click, press_button, type_into, press_keys, settle
    editor        main's editor page: its test hooks, its canvas's place, designs loaded as records
    xinput        the X pointer and keyboard: click_at, on_screen, click_on_screen, point_at, press_with_drift,
                  drag, press_chord
    xwindows      X windows through xdotool and xprop: by title, geometry, focus; a window manager
    xscreen       the screen through libX11 (windows, tooltips, pixels, input), fast enough to watch frames
    screen        the screen through ImageMagick: colours of a rectangle, screenshots
    codes         barcodes and QR codes read back from a picture (zbarimg)
    print_servers a private cupsd with queues of a run's own, loopback printers, a silent server
    stream_pictures  the graphic of a printer-language stream as a picture
    display       a private Xvfb for the benchmarks
    processes     children of a process, its web processes' memory, whether it runs, its orderly end
    pictures      one-bit PNGs: white ones declaring any size in a few kilobytes, inked ones
    checks        Failure, check, equal, wait_until, wait_gone

Test files put native/tests on the module path and import from here; nothing here is a case.
"""
