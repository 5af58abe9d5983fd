// The verse a clicked link stands in, a module of the browser bridge for Bible pages: the id of
// the last unit anchor ("fssm") before the link, sent with the click as "verseAnchor".
(function () {
  'use strict';
  var orinthe = window.__orinthe;
  if (!orinthe || !orinthe.addLinkContext) return;
  orinthe.addLinkContext(function (link) {
    var list = document.getElementsByName('fssm'), lo = 0, hi = list.length - 1, found = -1;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (list[mid] === link ||
          (list[mid].compareDocumentPosition(link) & Node.DOCUMENT_POSITION_FOLLOWING)) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found < 0 ? {} : { verseAnchor: list[found].id };
  });
})();
