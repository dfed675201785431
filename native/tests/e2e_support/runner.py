"""A test file's command line: one case a run, on a fresh sandbox, its folder kept when it fails.

    test_x.py --program PATH CASE                    the program
    test_x.py --host PATH CASE                       the framework's test host
    test_x.py --host PATH --program-context CASE     the host serving the program's own context

A test file holds CASES, {name: function of a program.Run}, and ends with sys.exit(main(CASES)).
Cases run one at a time on the display (ctest's RESOURCE_LOCK x_display), each once the windows of an
earlier case have gone. A run holds a connection to the display from start to end: an X server started
without -noreset, as xvfb-run starts Xvfb, resets whenever its last client goes and refuses the clients
that come meanwhile, and the clients of a case (the program, xdotool, a window manager, the looks at the
screen) come and go.
"""

import argparse
import os
import traceback

from .checks import Failure
from .program import HOST_ID, HOST_NAME, Run, no_windows_left
from .webdriver import WebDriverError
from .xscreen import XScreen


def main(cases):
    parser = argparse.ArgumentParser()
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--program")
    which.add_argument("--host")
    parser.add_argument("--program-context", action="store_true")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    held = XScreen(os.environ["DISPLAY"], wait=30)  # waits out the reset after an earlier case
    if args.program:
        run = Run(os.path.abspath(args.program))
    elif args.program_context:
        run = Run(os.path.abspath(args.host), args=["--program-context"])
    else:
        run = Run(os.path.abspath(args.host), HOST_NAME, HOST_ID)
    ok = False
    try:
        no_windows_left()
        cases[args.case](run)
        ok = True
    except (Failure, WebDriverError) as e:
        print(f"FAIL {args.case}: {e}")
    except TimeoutError:
        # A request to the driver that got no answer: the window, or the program, stopped answering.
        print(f"FAIL {args.case}: a request to the driver timed out")
        traceback.print_exc()
    finally:
        run.box.cleanup(keep=not ok)
        held.close()
    if ok:
        print(f"ok {args.case}")
    return 0 if ok else 1
