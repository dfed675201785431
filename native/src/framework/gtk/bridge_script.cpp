// The one script put into every page of our origin: the bridge object the front end calls
// commands through, the notices that the page's first frame is drawn and that it stands as meant,
// and the drag regions of a frameless window.
#include <sys/random.h>

#include "framework/gtk/host.h"
#include "framework/json_writer.h"

namespace fw::gtk {
namespace {

// The only script put into a page: the bridge object, and the drag regions of a frameless window.
constexpr std::string_view kBridgeScript = R"JS((function () {
  if (window.top !== window || location.origin !== ORIGIN) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.CHANNEL;
  if (!channel) return;
  var label = LABEL;
  var key = KEY;
  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  var bridge = {
    windowLabel: label,
    onEvent: null,
    post: function (m) {
      var wire = { cmd: String(m.cmd), key: key, headers: m.headers || {} };
      if (m.payload instanceof Uint8Array) wire.bytes = base64(m.payload);
      else wire.payload = JSON.stringify(m.payload === undefined ? {} : m.payload);
      // A success arrives as its JSON text, so that objects keep their keys in the order written;
      // a failure as {error: text}, whose text may hold any character.
      return channel.postMessage(wire).then(function (answer) {
        if (typeof answer === 'string') return JSON.parse(answer);
        throw answer && typeof answer.error === 'string' ? answer.error : String(answer);
      }, function (e) {
        throw e && typeof e.message === 'string' ? e.message : String(e);
      });
    },
  };
  Object.defineProperty(window, '__TIKLON_BRIDGE__', { value: bridge });

  // Animation frames run only while the page is drawn. Two after the load, the loaded page's first
  // frame is drawn ('painted': its window may be shown). A frame later its opening transitions have
  // started; 'drawn' goes once those (not the endless ones) have run and their last frame is drawn:
  // the page stands as meant.
  function frames(n, then) { requestAnimationFrame(function () { n > 1 ? frames(n - 1, then) : then(); }); }
  function notice(what) { channel.postMessage({ notice: what, key: key }).catch(function () {}); }
  function loaded() {
    frames(2, function () {
      notice('painted');
      frames(1, function () {
        var opening = document.getAnimations ? document.getAnimations().filter(function (a) {
          return isFinite(a.effect && a.effect.getComputedTiming().endTime);
        }) : [];
        Promise.all(opening.map(function (a) { return a.finished.catch(function () {}); })).then(function () {
          frames(2, function () { notice('drawn'); });
        });
      });
    });
  }
  if (document.readyState === 'complete') loaded();
  else window.addEventListener('load', loaded, { once: true });

  function region(el) {
    for (; el && el.nodeType === 1; el = el.parentElement) {
      var style = getComputedStyle(el);
      var r = style.getPropertyValue('-webkit-app-region') || style.getPropertyValue('app-region');
      if (r === 'no-drag' || el.classList.contains('no-drag')) return false;
      if (r === 'drag' || el.classList.contains('drag')) return true;
    }
    return false;
  }
  window.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !region(e.target)) return;
    var twice = e.detail === 2;
    if (twice) e.preventDefault();
    bridge.post({ cmd: twice ? 'plugin:window|toggle_maximize' : 'plugin:window|start_dragging', payload: { label: label } })
      .catch(function () {});
  }, true);
})();)JS";

// Replaces each occurrence of `from`, matching case, in one pass from left to right. `from` must
// not be empty: an empty string is found at every position, and the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that itself contains `from` is
    // not expanded again. With "KEY" found at 10 and a 34-character replacement, the next search
    // starts at 44.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// Fills the four placeholders of the script template for one window and one page key. The
// replacements work on the whole text, so the capitalised words ORIGIN, CHANNEL, KEY and LABEL
// must not turn up elsewhere in the template, not even in its comments.
std::string bridge_script(const std::string& label, const std::string& page_key) {
    std::string script(kBridgeScript);
    // json_string_literal supplies the quotes, since the template has the bare word where the
    // script needs a string.
    script = replace_all(std::move(script), "ORIGIN", json_string_literal(kOrigin));
    // Goes in without quotes because the template uses it as a property name after
    // "messageHandlers."; the channel name therefore has to be a valid JavaScript identifier.
    script = replace_all(std::move(script), "CHANNEL", kChannel);
    script = replace_all(std::move(script), "KEY", json_string_literal(page_key));
    // The label goes in last because its text is not fixed here: if it were inserted earlier, a
    // label containing "KEY" would have that part replaced by the page key. A key from
    // new_page_key is lowercase hex and cannot contain "LABEL".
    return replace_all(std::move(script), "LABEL", json_string_literal(label));
}

// Makes the key that the bridge sends along with its calls and notices: 16 random bytes written as
// 32 lowercase hex digits.
std::string new_page_key() {
    std::uint8_t bytes[16];
    // A failed call returns -1, which becomes a huge unsigned number in this comparison and so
    // differs from 16 just as a short read does. Either way no key is built from a partly filled
    // buffer.
    if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) fatal("no random bytes for the command channel");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (const std::uint8_t b : bytes) {
        // High half first, so that the byte 0xaf becomes "af" and 0x05 keeps its leading zero as
        // "05".
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

}  // namespace fw::gtk
