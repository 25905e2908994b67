// window.__VELMORA__: the page's one way into the desktop shell. The shell injects this script
// at document start into pages of the application's own scheme only; other pages have no
// bridge, and the shell refuses their messages.
//
//   invoke(command, args = {}) -> Promise<answer>
//       An application command (app_info, compress_images, ...). Rejects with the back end's
//       error text exactly as sent (a string).
//   listen(event, handler) -> Promise<unlisten>
//       Subscribes to a back-end event ("velmora://compress-progress", ...); handler(payload)
//       runs for each one. The promise resolves once the shell delivers the event to this page;
//       calling unlisten() ends this subscription (the same handler may be listening twice).
//   shell(command, args = {}) -> Promise<answer>
//       A shell command; the capability (config/capability.json) says which ones the main
//       window may call, and any other is refused with an error text.
//   convertFileSrc(path) -> URL of a local image file that the page may load (inside the home
//       folder, /media, /run/media or /Volumes; image and preview types only).
//   window.{minimize, close, toggleMaximize, startDragging, isMaximized}()
//   dialog.open({title, multiple, directory, defaultPath, filters: [{name, extensions}]})
//       -> path, list of paths, or null when cancelled; dialog.save({title, defaultPath,
//       filters}) -> path or null; dialog.message(text, {title, kind}) -> null
//   process.exit(code), process.restart()
//   updater.check({timeoutMs}) -> null or {currentVersion, version, date, body};
//       updater.download(onEvent), updater.downloadAndInstall(onEvent), with onEvent getting
//       {event: "started", contentLength}, {event: "progress", chunkLength} and
//       {event: "finished"}; updater.install()
//
// Events the shell itself sends: "velmora://drag-enter" {paths, position},
// "velmora://drag-over" {position}, "velmora://drag-drop" {paths, position},
// "velmora://drag-leave" null (files dragged onto the window, with their paths),
// "velmora://window-resized" {width, height, maximized}, and the menu's "velmora://show-about",
// "velmora://check-updates", "velmora://show-settings", "velmora://open-docs".
(function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var native = handlers && handlers.velmora;
  if (!native || window.__VELMORA__) return;

  function post(kind, cmd, args) {
    var message = JSON.stringify({ kind: kind, cmd: cmd, args: args === undefined ? {} : args });
    return native.postMessage(message).then(function (text) {
      var reply = JSON.parse(text);
      if (Object.prototype.hasOwnProperty.call(reply, "error")) throw reply.error;
      return reply.ok;
    });
  }

  var listeners = new Map(); // event name -> Set of {handler}

  function listen(event, handler) {
    var entry = { handler: handler };
    var set = listeners.get(event);
    var ready;
    if (set) {
      set.add(entry);
      ready = Promise.resolve();
    } else {
      set = new Set([entry]);
      listeners.set(event, set);
      ready = post("shell", "event.listen", { event: event }).catch(function (error) {
        set.delete(entry);
        if (set.size === 0 && listeners.get(event) === set) listeners.delete(event);
        throw error;
      });
    }
    return ready.then(function () {
      var ended = false;
      return function unlisten() {
        if (ended) return;
        ended = true;
        var current = listeners.get(event);
        if (!current || !current.delete(entry)) return;
        if (current.size === 0) {
          listeners.delete(event);
          post("shell", "event.unlisten", { event: event }).catch(function () {});
        }
      };
    });
  }

  function deliver(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    });
  }

  function shell(cmd, args) {
    return post("shell", cmd, args);
  }

  function withDownloadEvents(cmd, onEvent) {
    if (typeof onEvent !== "function") return shell(cmd);
    return listen("velmora://update-download", onEvent).then(function (unlisten) {
      return shell(cmd).then(
        function (answer) { unlisten(); return answer; },
        function (error) { unlisten(); throw error; });
    });
  }

  var api = {
    invoke: function (cmd, args) { return post("invoke", cmd, args); },
    shell: shell,
    listen: listen,
    convertFileSrc: function (path) { return "asset://localhost/" + encodeURIComponent(path); },
    window: Object.freeze({
      minimize: function () { return shell("window.minimize"); },
      close: function () { return shell("window.close"); },
      toggleMaximize: function () { return shell("window.toggle_maximize"); },
      startDragging: function () { return shell("window.start_dragging"); },
      isMaximized: function () { return shell("window.is_maximized"); },
    }),
    dialog: Object.freeze({
      open: function (options) { return shell("dialog.open", options || {}); },
      save: function (options) { return shell("dialog.save", options || {}); },
      message: function (message, options) {
        return shell("dialog.message", Object.assign({}, options || {}, { message: String(message) }));
      },
    }),
    process: Object.freeze({
      exit: function (code) { return shell("process.exit", { code: code || 0 }); },
      restart: function () { return shell("process.restart"); },
    }),
    updater: Object.freeze({
      check: function (options) { return shell("updater.check", options || {}); },
      download: function (onEvent) { return withDownloadEvents("updater.download", onEvent); },
      install: function () { return shell("updater.install"); },
      downloadAndInstall: function (onEvent) { return withDownloadEvents("updater.download_and_install", onEvent); },
    }),
    __deliver: deliver,
  };
  Object.defineProperty(window, "__VELMORA__", { value: Object.freeze(api), writable: false, configurable: false });
})();
