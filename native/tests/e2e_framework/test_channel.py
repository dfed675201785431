"""End-to-end cases of the framework's command channel on real windows (run under Xvfb): answers,
rejections and bodies as the page gets them, frames inside the page, the grant table of the test host
and of the program's own context, and the real program's start (its splash drawn, its page's calls
answered).

    test_channel.py --host PATH CASE
    test_channel.py --host PATH --program-context CASE
    test_channel.py --program PATH CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.program import HOST_MAIN, HOST_SPLASH, MAIN_PAGE_TITLE, SPLASH_TITLE  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import darkest, screenshot  # noqa: E402
from e2e_support.xwindows import window_geometry, windows_named  # noqa: E402

# What the test host grants to `main` (and so refuses to the splash window).
HOST_GRANTS = [
    "plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize", "plugin:window|minimize",
    "plugin:window|close", "plugin:window|destroy", "plugin:window|toggle_maximize",
    "plugin:window|start_dragging", "plugin:window|set_focus", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:event|emit", "plugin:dialog|save", "plugin:fs|write_file", "plugin:app|version",
]
# The keys the designer's page calls; the program grants them to `main` alone.
PAGE_KEYS = [
    "plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize", "plugin:window|minimize",
    "plugin:window|close", "plugin:window|destroy", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:dialog|save", "plugin:fs|write_file",
]
NEVER_GRANTED = ["plugin:window|hide", "plugin:window|set_title", "plugin:window|set_decorations"]


def case_channel(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    equal(d.script("return [window.bridgeAtStart, location.origin, window.moduleLoaded]"),
          ["object", "tiklon://localhost", "tiklon://localhost/assets/module.js"],
          "bridge before the first inline script, our origin, module scripts load")
    equal(d.script("return [window.__TIKLON_BRIDGE__.windowLabel, Object.keys(window).filter(k => /tiklon/i.test(k))]"),
          ["main", []], "only the bridge object, and not enumerable")

    nested = {"text": "ü \u2603 \u0000 end", "list": [1, 2.5, None, True], "object": {"z": 1, "a": [{}]}}
    equal(d.call("echo", nested), {"ok": nested}, "answer")
    equal(d.call("fail"), {"err": "failed on purpose: \u00fc \ufffd", "type": "string"}, "rejection as a plain string")
    equal(d.call("late"), {"ok": "late"}, "answer from a worker thread")
    equal(d.call("drop"), {"err": "Command drop ended without an answer", "type": "string"}, "dropped answer")
    equal(d.call("nope"), {"err": "Command nope not found", "type": "string"}, "unknown command")
    # A name is compared whole, as sent: a NUL inside it cuts nothing off, in the name or in the
    # answer; a lone surrogate (no text of UTF-8 can hold it) arrives as U+FFFD.
    for name, named in (("echo\u0000x", "echo\u0000x"), ("\u0000echo", "\u0000echo"), ("echo\ud800", "echo\ufffd"),
                        ("echo\udc00x", "echo\ufffdx")):
        equal(d.call(name, {"a": 1}), {"err": f"Command {named} not found", "type": "string"}, f"name {name!r}")
    equal(d.call("plugin:window|is_maximized\u0000x"),
          {"err": "Command plugin:window|is_maximized\u0000x not allowed by ACL", "type": "string"},
          "a granted key with more after a NUL")

    # Bodies nested as deep as the parser allows, and one level deeper.
    deepest, deeper = 0, 0
    for _ in range(511):
        deepest = [deepest]
    deeper = [deepest]
    equal(d.call("echo", {"d": deepest}), {"ok": {"d": deepest}}, "a body 512 levels deep")
    equal(d.call("echo", {"d": deeper}), {"err": "invalid args for command echo: nested deeper than 512 levels",
                                          "type": "string"}, "a body 513 levels deep")

    # Many calls in flight, answered out of order, each exactly once.
    answers = d.script_async("""
        const done = arguments[arguments.length - 1];
        const b = window.__TIKLON_BRIDGE__;
        const calls = [];
        for (let i = 0; i < 20; i++) calls.push(b.post({cmd: i % 2 ? 'late' : 'echo', payload: {i}}));
        Promise.all(calls).then(done, (e) => done('failed: ' + e));""")
    equal(answers, [{"i": i} if i % 2 == 0 else "late" for i in range(20)], "concurrent answers")

    # An answer meant for a page that has since reloaded is dropped; the new page works on.
    # The reload waits for the next task: started inside the script it can unload the page before the
    # driver has its result. It still starts long before the answer (30 ms on a worker) comes back.
    d.script("window.__TIKLON_BRIDGE__.post({cmd: 'late', payload: {}}).then(() => { localStorage.stale = 'yes'; });"
             "window.oldPage = true; setTimeout(() => location.reload(), 0); return true;")
    d.wait_for_new_page("return !window.oldPage && document.readyState === 'complete' && "
                        "window.bridgeAtStart === 'object'")
    time.sleep(0.2)
    equal(d.call("echo", {"after": "reload"}), {"ok": {"after": "reload"}}, "call after reload")
    equal(d.script("return localStorage.stale || null"), None, "no answer reached the reloaded page")


# Frames inside the page: one of another origin (data:) and one of ours (srcdoc). Each calls the
# message channel straight, with no key and with a guessed one, and through the top page's bridge.
FRAME_PROBE = """<script>
const post = (cmd, key) => { try { return window.webkit.messageHandlers.tiklon.postMessage(
    {cmd, key, payload: '{}', headers: {}}).then(() => 'answered', (e) => e.message); }
  catch (e) { return Promise.resolve('no channel: ' + e); } };
const viaTop = () => { try { return parent.__TIKLON_BRIDGE__.post({cmd: 'echo', payload: {}}).then(() => 'answered', (e) => e); }
  catch (e) { return Promise.resolve('blocked'); } };
Promise.all([post('echo'), post('plugin:window|minimize'), post('list_labels', 'guess'), post('echo\\u0000x'), viaTop()])
  .then((answers) => parent.postMessage({frame: FRAME, answers}, '*'));
</script>"""


def case_frames(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    answers = d.script_async("""
        const done = arguments[arguments.length - 1];
        const results = {};
        window.addEventListener('message', (e) => {
          if (!e.data || !e.data.frame) return;
          results[e.data.frame] = e.data.answers;
          if (results.data && results.srcdoc) done(results);
        });
        const probe = (name) => arguments[0].replace('FRAME', JSON.stringify(name));
        const data = document.createElement('iframe');
        data.src = 'data:text/html,' + encodeURIComponent(probe('data'));
        document.body.appendChild(data);
        const inline = document.createElement('iframe');
        inline.srcdoc = probe('srcdoc');
        document.body.appendChild(inline);""", FRAME_PROBE)
    # A rejection's message is a C string: a NUL in the name shows as U+FFFD, and the text stays whole.
    refusals = ["Command echo not allowed by ACL", "Command plugin:window|minimize not allowed by ACL",
                "Command list_labels not allowed by ACL", "Command echo\ufffdx not allowed by ACL"]
    equal(answers["data"], refusals + ["blocked"], "a frame of another origin")
    equal(answers["srcdoc"], refusals + ["answered"], "a frame of ours, which may use the page's bridge")
    equal(d.call("echo", {"after": "frames"}), {"ok": {"after": "frames"}}, "the page's own calls")


def refused_everywhere(d, keys, where):
    for key in keys:
        equal(d.call(key), {"err": f"Command {key} not allowed by ACL", "type": "string"}, f"{key} from {where}")


def case_acl(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    refused_everywhere(d, NEVER_GRANTED, "main")
    equal(d.call("plugin:app|version"), {"err": "Command plugin:app|version not found", "type": "string"},
          "granted but not built")
    equal(d.call("plugin:window|is_maximized"), {"ok": False}, "granted and built")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from main")

    d.switch_to_title(HOST_SPLASH)
    refused_everywhere(d, HOST_GRANTS + NEVER_GRANTED, "the splash")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from the splash")


def case_manifest_acl(run):
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    keys = d.call("granted_keys")["ok"]
    check("plugin:event|listen" in keys and all(k in keys for k in PAGE_KEYS), f"the grant table: {keys}")
    refused_everywhere(d, NEVER_GRANTED, "main")
    equal(d.call("plugin:window|is_maximized"), {"ok": False}, "granted to main")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from main")

    d.switch_to_title(SPLASH_TITLE)
    refused_everywhere(d, keys + NEVER_GRANTED, "the splash")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from the splash")


def case_program_starts(run):
    """The real program: the splash page is drawn, and the main page's calls are answered."""
    first = run.spawn()
    try:
        deadline = time.monotonic() + 20
        splash = []
        while not splash:
            check(first.poll() is None and time.monotonic() < deadline, "no splash window")
            splash = windows_named(SPLASH_TITLE, pid=first.pid)
            time.sleep(0.05)
        rect = window_geometry(splash[0])
        equal([rect["width"], rect["height"]], [540, 360], "splash size")
        # A screenshot takes most of a second under load: whether the splash was still up is asked
        # as soon as the picture is taken, and only then is the picture read.
        while True:
            shade = darkest(rect["x"], rect["y"], rect["width"], rect["height"])
            still_up = windows_named(SPLASH_TITLE, pid=first.pid)
            if shade <= 0.3:  # the dark title text once the page has faded in
                break
            check(still_up, "the splash went before its page was drawn")
            time.sleep(0.05)
    finally:
        first.terminate()
        first.wait(20)

    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    equal(d.cmd("GET", "/url"), "tiklon://localhost/index.html", "the page shell")
    equal(d.call("nope"), {"err": "Command nope not found", "type": "string"}, "unknown command")
    for name in ("get_label\u0000x", "Save_Label\u0000x"):
        equal(d.call(name, {"id": 1}), {"err": f"Command {name} not found", "type": "string"}, f"name {name!r}")
    answer = d.call("list_labels", {"offset": 0, "limit": 5})
    check("ok" in answer or answer.get("type") == "string", f"list_labels answered: {answer}")
    refused = d.call("save_label", {})
    check(refused.get("type") == "string" and refused["err"].startswith("invalid args `"), f"refusal: {refused}")
    equal(d.call("plugin:window|hide"), {"err": "Command plugin:window|hide not allowed by ACL", "type": "string"},
          "ACL")


# Messages sent past the bridge, as a script of the page could: the bridge's own wire with the page's
# key, one field changed. <XXXX> stands for the UTF-16 code unit XXXX, made in the page (the driver's
# JSON would not carry a lone surrogate).
PAST_THE_BRIDGE = """
    const done = arguments[arguments.length - 1];
    const unit = (s) => s.replace(/<([0-9A-F]{4})>/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    const channel = window.webkit.messageHandlers.tiklon;
    const proto = Object.getPrototypeOf(channel);
    const send = proto.postMessage;
    let key = null;
    proto.postMessage = function (wire) { if (key === null) key = wire.key; return send.call(this, wire); };
    window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|is_maximized', payload: {}}).finally(async () => {
      proto.postMessage = send;
      const answers = [];
      for (const m of arguments[0]) {
        const wire = {cmd: unit(m.cmd), key: key + unit(m.key || ''), payload: unit(m.payload), headers: {}};
        answers.push(await send.call(channel, wire).then(
          (a) => typeof a === 'string' ? {ok: JSON.parse(a)} : {err: a && a.error},
          (e) => ({rejected: e.message})));
      }
      done(answers);
    });"""


def case_program_whole_strings(run):
    """A string of the page is read whole in the real main window: a lone surrogate or a NUL never
    cuts off what follows it."""
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    get_label = '{"id":1}'
    sent = [
        {"cmd": "get_label", "payload": get_label},
        {"cmd": "get_label<D800>x", "payload": get_label},
        {"cmd": "<DC00>get_label", "payload": get_label},
        {"cmd": "get_label", "key": "<D800>", "payload": get_label},
        {"cmd": "get_label", "key": "<DC00>x", "payload": get_label},
        {"cmd": "get_label", "payload": get_label + "<0000>garbage"},
        {"cmd": "get_label", "payload": get_label + "<D800>garbage"},
        {"cmd": "get_label", "payload": get_label + " <DC00>"},
        {"cmd": "get_label", "payload": '{"id":1,"x":"a<DC00>b"}'},
        {"cmd": "get_label", "payload": get_label + "garbage"},
    ]
    answers = d.script_async(PAST_THE_BRIDGE, sent)
    equal(len(answers), len(sent), f"every message answered: {answers}")
    ran = answers[0]
    equal(ran, {"err": "Label not found"}, "get_label runs, on an empty library")
    lone = "invalid args for command get_label: the body holds a lone surrogate"
    expected = [
        {"err": "Command get_label\ufffdx not found"},
        {"err": "Command \ufffdget_label not found"},
        {"rejected": "Command get_label not allowed by ACL"},
        {"rejected": "Command get_label not allowed by ACL"},
        {"err": "invalid args for command get_label: unexpected NUL at byte 8; expected end of input"},
        {"err": lone},
        {"err": lone},
        {"err": lone},
    ]
    for got, want, message in zip(answers[1:], expected, sent[1:]):
        equal(got, want, f"{message}")
    garbage = answers[-1]
    check(garbage.get("err", "").startswith("invalid args for command get_label: "), f"{sent[-1]}: {garbage}")
    equal(d.call("get_label", {"id": 1}), {"err": ran["err"], "type": "string"}, "the bridge's calls after them")
    screenshot(run.box, "main-after-unwhole-strings", d)  # the editor stands as before


CASES = {
    "channel": case_channel,
    "frames": case_frames,
    "acl": case_acl,
    "manifest_acl": case_manifest_acl,
    "program_starts": case_program_starts,
    "program_whole_strings": case_program_whole_strings,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
