// The content policy of content pages, for every document they show (frames included) however it
// arrived: a Content-Security-Policy META made the first element of the HEAD as soon as the parser
// makes the HEAD, before any script element can be reached; and the frame sandbox on every IFRAME
// as it comes into the document (it holds from the frame's next load on, so a frame that moves
// itself is sandboxed before its next page). It runs at document creation in an isolated world;
// the view passes ORINTHE_POLICY and ORINTHE_FRAME_SANDBOX (empty for none).
/* global ORINTHE_POLICY, ORINTHE_FRAME_SANDBOX */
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
    new MutationObserver(function (records) {
      records.forEach(function (r) {
        if (r.type === 'attributes') sandbox(r.target);
        else for (var i = 0; i < r.addedNodes.length; i++) sandbox(r.addedNodes[i]);
      });
    }).observe(document, { childList: true, subtree: true, attributes: true,
                           attributeFilter: ['sandbox', 'srcdoc', 'src'] });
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
