// fetch() of this browser engine cannot read the program's own schemes: those requests go over
// XMLHttpRequest; every other request goes to the engine's own fetch. The movie player loads its
// WebAssembly and the movie through here. Also the player's settings, read when it starts.
(function () {
  "use strict";
  const types = {
    wasm: "application/wasm",
    js: "text/javascript",
    swf: "application/x-shockwave-flash",
  };
  const engineFetch = window.fetch.bind(window);
  window.fetch = function (input, init) {
    const address = input instanceof Request ? input.url : String(input);
    let url;
    try {
      url = new URL(String(address), document.baseURI).href;
    } catch (e) {
      return engineFetch(input, init);
    }
    if (!url.startsWith("orres:")) return engineFetch(input, init);
    return new Promise(function (resolve, reject) {
      const xhr = new XMLHttpRequest();
      xhr.open("GET", url);
      xhr.responseType = "arraybuffer";
      xhr.onload = function () {
        if (!xhr.response) {
          reject(new TypeError("Failed to fetch " + url));
          return;
        }
        const ext = url.split(/[?#]/)[0].split(".").pop().toLowerCase();
        resolve(new Response(xhr.response, {
          status: 200,
          headers: { "Content-Type": types[ext] || "application/octet-stream" },
        }));
      };
      xhr.onerror = function () {
        reject(new TypeError("Failed to fetch " + url));
      };
      xhr.send();
    });
  };

  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: "orres:ruffle/",
    polyfills: false,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    contextMenu: "off",
    showSwfDownload: false,
    // Without script access the player opens no address in its own page, and the movie's
    // commands are such addresses; which of them go anywhere is the view's to decide.
    allowScriptAccess: true,
    openUrlMode: "allow",
    allowNetworking: "all",
    logLevel: "warn",
  };
})();
