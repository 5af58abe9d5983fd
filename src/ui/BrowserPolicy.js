// The content policy of content pages, for every document they show (frames included) however it
// arrived: a Content-Security-Policy META made the first element of the HEAD as soon as the parser
// makes the HEAD, before any script element can be reached. It runs at document creation in an
// isolated world; the view passes ORINTHE_POLICY.
/* global ORINTHE_POLICY */
(function () {
  'use strict';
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
