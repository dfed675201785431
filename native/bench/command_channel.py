"""Prints command-channel figures on the real window: round trips of small calls, one at a time
and many in flight, a 4 MiB JSON body echoed, and a 4 MiB file write. Not a test; run under Xvfb on
the framework's test host:

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 native/bench/command_channel.py \
        native/build-test/tests/e2e_framework/tiklon_e2e_host
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from e2e_support.program import HOST_ID, HOST_MAIN, HOST_NAME, Run  # noqa: E402

MEASURE = """
const done = arguments[arguments.length - 1];
const b = window.__TIKLON_BRIDGE__;
(async () => {
  for (let i = 0; i < 50; i++) await b.post({cmd: 'echo', payload: {i}});
  let t = performance.now();
  for (let i = 0; i < 1000; i++) await b.post({cmd: 'echo', payload: {i}});
  const serial = (performance.now() - t) / 1000;
  t = performance.now();
  await Promise.all(Array.from({length: 1000}, (_, i) => b.post({cmd: 'echo', payload: {i}})));
  const parallel = (performance.now() - t) / 1000;
  const text = 'ab\u00fc\u2603\ud83d\ude00'.repeat(381300);  // 4 MiB of UTF-8, pairs among them
  t = performance.now();
  for (let i = 0; i < 5; i++) await b.post({cmd: 'echo', payload: {text}});
  const body = (performance.now() - t) / 5;
  const bytes = new Uint8Array(4 << 20);
  t = performance.now();
  const refused = await b.post({cmd: 'plugin:fs|write_file', payload: bytes, headers: {path: '/nowhere'}})
    .then(() => 'written', (e) => e);
  const write = performance.now() - t;
  done({serial, parallel, body, write, refused});
})();
"""


def main():
    run = Run(os.path.abspath(sys.argv[1]), HOST_NAME, HOST_ID)
    try:
        d = run.start()
        d.switch_to_title(HOST_MAIN)
        r = d.script_async(MEASURE, timeout=120)
        print(f"round trip, one at a time: {r['serial'] * 1000:.0f} us per call")
        print(f"round trip, 1000 in flight: {r['parallel'] * 1000:.0f} us per call")
        print(f"4 MiB JSON body echoed: {r['body']:.0f} ms a call")
        print(f"4 MiB raw body to the file-write command: {r['write']:.0f} ms ({r['refused'][:40]})")
    finally:
        run.box.cleanup(keep=False)


if __name__ == "__main__":
    main()
