// The page's side of the command bridge. Each shell runs it at the start of
// every document, before the page's own scripts, on the channel its web view
// gives the page (WebKitGTK: window.webkit.messageHandlers.solitaire;
// WebView2: window.chrome.webview). The channel's postMessage then takes a
// call as before but posts it as JSON text written here, from plain JSON
// values only. A value the engine cannot serialise (a function, a cycle, a
// getter that throws, a WeakMap) would otherwise be lost on its way to the
// host and the call never answered; here it is refused at once, as is a call
// longer than the host reads. The host takes nothing but text.
//
// Called as (channel, refuseAsPromise, maxBytes, maxDepth): `channel`
// returns the channel object; `refuseAsPromise` says whether postMessage
// answers with a promise (a refusal is then a rejected one) or returns
// nothing (a refusal is thrown); the limits are the host's.
(function (channel, refuseAsPromise, maxBytes, maxDepth) {
  "use strict";
  let target;
  try {
    target = channel();
  } catch {
    return;
  }
  if (target === null || typeof target !== "object" || typeof target.postMessage !== "function") return;

  // Taken now, before the page's scripts could change them.
  const post = target.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const keysOf = Object.keys;
  const symbolsOf = Object.getOwnPropertySymbols;
  const prototypeOf = Object.getPrototypeOf;
  const isArray = Array.isArray;
  const isFinite = Number.isFinite;
  const objectPrototype = Object.prototype;
  const arrayPrototype = Array.prototype;
  const loneSurrogate = /\p{Cs}/u;
  const test = RegExp.prototype.test;
  const reject = Promise.reject.bind(Promise);

  class Refused extends TypeError {}
  const refuse = (why, at) => {
    throw new Refused(`solitaire bridge: the call cannot be sent: ${why} at ${at}`);
  };
  const tooLong = () => {
    throw new Refused(`solitaire bridge: the call is longer than ${maxBytes} bytes of JSON`);
  };

  // `value` as JSON text, or a Refused error saying what in it is not
  // plain JSON. It stops as soon as the text outgrows `maxBytes`, so a huge
  // value costs no more than the limit.
  function jsonText(value) {
    const parts = [];
    let units = 0;
    const open = [];
    const add = (text) => {
      units += text.length;
      if (units > maxBytes) tooLong();
      parts.push(text);
    };
    const addString = (text, at) => {
      // Escaping only lengthens a string: one too long is refused unread.
      if (units + text.length > maxBytes) tooLong();
      if (apply(test, loneSurrogate, [text])) refuse("a string with a lone surrogate", at);
      add(stringify(text));
    };
    const read = (container, key, at) => {
      try {
        return container[key];
      } catch {
        return refuse("a getter that throws", at);
      }
    };
    const write = (item, at) => {
      switch (typeof item) {
        case "string":
          return addString(item, at);
        case "number":
          if (!isFinite(item)) refuse(`the number ${item}`, at);
          return add(stringify(item));
        case "boolean":
          return add(item ? "true" : "false");
        case "object":
          return item === null ? add("null") : writeContainer(item, at);
        default:
          // undefined, a function, a symbol or a bigint
          return refuse(`${item === undefined ? "undefined" : `a ${typeof item}`}`, at);
      }
    };
    const writeContainer = (item, at) => {
      if (open.includes(item)) refuse("a cycle", at);
      if (open.length >= maxDepth) refuse(`nesting deeper than ${maxDepth}`, at);
      let prototype;
      try {
        prototype = prototypeOf(item);
      } catch {
        refuse("an object that hides its kind", at);
      }
      open.push(item);
      if (isArray(item) && prototype === arrayPrototype) {
        add("[");
        const length = read(item, "length", at);
        for (let i = 0; i < length; i++) {
          if (i > 0) add(",");
          write(read(item, i, `${at}[${i}]`), `${at}[${i}]`);
        }
        add("]");
      } else if (prototype === objectPrototype || prototype === null) {
        if (symbolsOf(item).length > 0) refuse("a symbol key", at);
        add("{");
        let first = true;
        for (const key of keysOf(item)) {
          const member = read(item, key, `${at}.${key}`);
          // A member left undefined is one left out, as in JSON.stringify;
          // undefined anywhere else has no JSON form.
          if (member === undefined) continue;
          if (!first) add(",");
          first = false;
          addString(key, at);
          add(":");
          write(member, `${at}.${key}`);
        }
        add("}");
      } else {
        const kind = prototype?.constructor?.name;
        refuse(typeof kind === "string" && kind !== "" ? `a ${kind}` : "an object that is not plain", at);
      }
      open.pop();
    };
    write(value, "the call");
    return parts.join("");
  }

  // The text's length in UTF-8 bytes, as the host counts it: a well-formed
  // string's surrogates come in pairs, two bytes each.
  function utf8Bytes(text) {
    let bytes = 0;
    for (let i = 0; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xd800 && unit <= 0xdfff) ? 2 : 3;
    }
    return bytes;
  }

  function postMessage(message) {
    let text;
    try {
      text = jsonText(message);
      if (utf8Bytes(text) > maxBytes) tooLong();
    } catch (error) {
      // Anything else thrown on the way (a stack overflow, a proxy's trap)
      // is a refusal too.
      const refusal = error instanceof Refused ? error : new Refused("solitaire bridge: the call cannot be read");
      if (refuseAsPromise) return reject(refusal);
      throw refusal;
    }
    return apply(post, target, [text]);
  }

  // Fixed on the channel itself, so that the page cannot drop it by
  // assigning to it; the engine's own method stays on its prototype.
  Object.defineProperty(target, "postMessage", { value: postMessage, writable: false, configurable: false, enumerable: false });
  // WebKit's channel object is a wrapper that the engine may collect when
  // nothing in the page holds it, and make afresh, without this method, the
  // next time the page asks for it: the global object holds it for good.
  Object.defineProperty(globalThis, Symbol("solitaire bridge"), { value: target });
})
