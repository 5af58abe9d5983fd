// The content policy of content pages, for every document they show (frames included) however it
// arrived: a Content-Security-Policy META made the first element of the HEAD as soon as the parser
// makes the HEAD, before any script element can be reached; and the frame sandbox on every IFRAME
// as it comes into the document (it holds from the frame's next load on, so a frame that moves
// itself is sandboxed before its next page). It runs at document creation in an isolated world;
// the view passes ORINTHE_POLICY, ORINTHE_FRAME_SANDBOX (empty for none) and ORINTHE_FRAMELESS,
// the token of its frameless mark (empty for none). A top document whose HEAD carries that mark
// holds no frame in its HTML: nothing can frame it until its parse is over, so the frames are
// watched from DOMContentLoaded on, and the parser's every node costs nothing. Any other
// document is watched from its start.
/* global ORINTHE_POLICY, ORINTHE_FRAME_SANDBOX, ORINTHE_FRAMELESS */
(function () {
  'use strict';
  if (ORINTHE_FRAME_SANDBOX) {
    var sandbox = function (node) {
      if (node.nodeType !== 1) return;
      var frames = node.tagName === 'IFRAME' ? [node] : node.getElementsByTagName('iframe');
      for (var i = 0; i < frames.length; i++)
        if (frames[i].getAttribute('sandbox') !== ORINTHE_FRAME_SANDBOX)
          frames[i].setAttribute('sandbox', ORINTHE_FRAME_SANDBOX);
    };
    var frameWatch = new MutationObserver(function (records) {
      records.forEach(function (r) {
        if (r.type === 'attributes') sandbox(r.target);
        else for (var i = 0; i < r.addedNodes.length; i++) sandbox(r.addedNodes[i]);
      });
    });
    // Where the watch began, for the view's tests: "start" or "DOMContentLoaded".
    var watchFrames = function (event) {
      window.__orintheFramesWatched = event ? event.type : 'start';
      if (document.documentElement) sandbox(document.documentElement);
      frameWatch.observe(document, { childList: true, subtree: true, attributes: true,
                                     attributeFilter: ['sandbox', 'srcdoc', 'src'] });
    };
    watchFrames();
    if (ORINTHE_FRAMELESS && window === window.top) {
      var markWatch = new MutationObserver(function () {
        var mark = document.head &&
          document.head.querySelector('meta[name="orinthe-frameless"][data-orinthe-view]');
        if (mark && mark.getAttribute('content') === ORINTHE_FRAMELESS) {
          markWatch.disconnect();
          frameWatch.disconnect();
          if (document.readyState === 'loading')
            document.addEventListener('DOMContentLoaded', watchFrames);
          else watchFrames({ type: 'DOMContentLoaded' });
        } else if (document.body || document.readyState !== 'loading') {
          markWatch.disconnect();
        }
      });
      markWatch.observe(document, { childList: true, subtree: true });
    }
  }
  function insert() {
    var meta = document.createElement('meta');
    meta.httpEquiv = 'Content-Security-Policy';
    meta.content = ORINTHE_POLICY;
    document.head.insertBefore(meta, document.head.firstChild);
  }
  if (document.head) {
    insert();
    return;
  }
  var observer = new MutationObserver(function () {
    if (!document.head) return;
    observer.disconnect();
    insert();
  });
  observer.observe(document, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', function () { observer.disconnect(); });
})();
