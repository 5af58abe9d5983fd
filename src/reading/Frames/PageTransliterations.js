// The text of a book page's transliterations, for the letter replacement: collect() gathers the
// text nodes inside every SPAN whose class begins with "trans-" and returns their texts; put()
// gives them the replaced texts, in the same order. Only text changes, so anchors and hit marks
// inside a transliteration stay. Runs in the bridge's world.
(function () {
  'use strict';
  var nodes = [];
  window.__orintheTransliterations = {
    collect: function () {
      nodes = [];
      var spans = document.getElementsByTagName('span');
      for (var i = 0; i < spans.length; i++) {
        if (!/^trans-/i.test(String(spans[i].className))) continue;
        var walker = document.createTreeWalker(spans[i], NodeFilter.SHOW_TEXT);
        for (var n = walker.nextNode(); n; n = walker.nextNode())
          if (nodes.indexOf(n) < 0) nodes.push(n);
      }
      return nodes.map(function (n) { return n.data; });
    },
    put: function (texts) {
      var changed = 0;
      for (var i = 0; i < nodes.length && i < texts.length; i++)
        if (nodes[i].data !== texts[i]) { nodes[i].data = texts[i]; changed++; }
      nodes = [];
      return changed;
    },
  };
})();
