/*
 * Holds the text of the page-side bridge, whose limit on message size has to match the native one.
 * The page's calls go out as JSON texts through the WebKit message handler and are matched to
 * promises by id. Native code answers by evaluating `window.__SCALVUE_IPC__` with arrays of
 * replies, events and channel messages.
 */
#include "platform/shell/gtk/bridge_script.hpp"

#include "platform/shell/page_message.hpp"

namespace platform::shell::gtk {

// The script repeats this number as a literal, so the build fails if the native limit changes
// without it. A message of 1048576 UTF-8 bytes is still sent, and one byte more is rejected on the
// page.
static_assert(kMaxPageMessageBytes == 1048576, "the bridge script's maxMessageBytes says the same");

// invoke stores resolve/reject under a call id that wraps from 0xffffffff back to 1 and is settled
// by a reply [0, id, ok, value]. It rejects a message before posting it if the message is too
// large or holds a lone surrogate, since native code would drop such a message and no reply would
// come. utf8Length counts "é" as 2 bytes and an emoji's surrogate pair as 2+2=4. listen stores the
// handler before the reply arrives, and unlisten sends its command only on the first call. A
// Channel turns into "__CHANNEL__:<id>" in JSON, the form MessageChannel parses. Its first id,
// (seed>>>1)+1, falls in 1..2^31.
const std::string_view kBridgeScript = R"js((function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__SCALVUE__")) {
    return;
  }
  // Taken now, before any page script runs, so that nothing the page does later can redirect it.
  var handler = window.webkit.messageHandlers.scalvue;
  var post = handler.postMessage.bind(handler);

  var calls = new Map();
  var nextCall = 1;
  var handlers = new Map();
  var nextHandler = 1;
  var channels = new Map();
  // A reloaded page starts its channel ids elsewhere, so none of them is one the old page's
  // tasks may still be sending to.
  var seed = new Uint32Array(1);
  window.crypto.getRandomValues(seed);
  var nextChannel = (seed[0] >>> 1) + 1;

  function report(error) {
    console.error(error);
  }

  // The native side's limit on one message, in UTF-8 bytes.
  var maxMessageBytes = 1048576;

  // JSON.stringify writes a lone surrogate as an escape (\udXXX after an even run of
  // backslashes); every other escape it writes is below U+0020. Native code reads JSON as UTF-8,
  // which has no lone surrogates, and refuses such a message.
  var loneSurrogate = /(^|[^\\])(\\\\)*\\ud[89a-f]/;

  // The length of a JSON.stringify text in UTF-8, as native code measures it: its surrogates
  // come in pairs, each pair four bytes.
  function utf8Length(text) {
    var bytes = 0;
    for (var i = 0; i < text.length; i++) {
      var unit = text.charCodeAt(i);
      bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xd800 && unit <= 0xdfff) ? 2 : 3;
    }
    return bytes;
  }

  // Why native code would refuse `text` before reading its id, or null. Such a call is rejected
  // here at once, since no answer would ever come for it.
  function unsendable(text) {
    var bytes = utf8Length(text);
    if (bytes > maxMessageBytes) {
      return "page message of " + bytes + " bytes is larger than the limit of " + maxMessageBytes;
    }
    if (loneSurrogate.test(text)) {
      return "page message holds a text that is not well-formed Unicode (a lone surrogate)";
    }
    return null;
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextCall;
      nextCall = nextCall >= 0xffffffff ? 1 : nextCall + 1;
      var text;
      try {
        text = JSON.stringify({ id: id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error));
        return;
      }
      var refusal = unsendable(text);
      if (refusal !== null) {
        reject(refusal);
        return;
      }
      calls.set(id, { resolve: resolve, reject: reject });
      try {
        post(text);
      } catch (error) {
        calls.delete(id);
        reject(String(error));
      }
    });
  }

  function listen(event, callback) {
    var id = nextHandler++;
    handlers.set(id, { event: event, callback: callback });
    return invoke("plugin:event|listen", { event: event, handler: id }).then(
      function () {
        return function unlisten() {
          if (handlers.delete(id)) {
            invoke("plugin:event|unlisten", { event: event, eventId: id }).catch(report);
          }
        };
      },
      function (error) {
        handlers.delete(id);
        throw error;
      }
    );
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event: event, payload: payload }).then(function () {});
  }

  function Channel() {
    var id = nextChannel;
    nextChannel = nextChannel >= 0xffffffff ? 1 : nextChannel + 1;
    Object.defineProperty(this, "id", { value: id, enumerable: true });
    this.onmessage = function () {};
    channels.set(id, this);
  }
  Channel.prototype.toJSON = function () {
    return "__CHANNEL__:" + this.id;
  };

  function settle(id, ok, value) {
    var call = calls.get(id);
    if (call) {
      calls.delete(id);
      (ok ? call.resolve : call.reject)(value);
    }
  }

  function deliverEvent(event, payload) {
    handlers.forEach(function (entry, id) {
      if (entry.event === event) {
        try {
          entry.callback({ event: event, id: id, payload: payload });
        } catch (error) {
          report(error);
        }
      }
    });
  }

  function deliverToChannel(id, message) {
    var channel = channels.get(id);
    if (channel) {
      try {
        channel.onmessage(message);
      } catch (error) {
        report(error);
      }
    }
  }

  // One batch of the shell: replies [0, id, ok, value], events [1, name, payload] and channel
  // messages [2, id, message], in the order native code sent them.
  function receive(batch) {
    for (var i = 0; i < batch.length; i++) {
      var item = batch[i];
      if (item[0] === 0) {
        settle(item[1], item[2], item[3]);
      } else if (item[0] === 1) {
        deliverEvent(item[1], item[2]);
      } else if (item[0] === 2) {
        deliverToChannel(item[1], item[2]);
      }
    }
  }

  Object.defineProperty(window, "__SCALVUE_IPC__", { value: receive });
  Object.defineProperty(window, "__SCALVUE__", {
    value: Object.freeze({ invoke: invoke, listen: listen, emit: emit, Channel: Channel }),
    enumerable: true
  });
})();
)js";

}  // namespace platform::shell::gtk
