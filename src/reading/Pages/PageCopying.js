// The copy of a book page, a module of the bridge. The selection becomes a clean fragment inside
// a hidden container of the page itself, where the book's style sheets and the computed styles
// apply: position anchors, navigation furniture, the other layout's elements and footnotes go,
// search hits are unwrapped, classes become inline styles, pictures get absolute addresses. The
// engine's own copy and a drag of marked text never run on a book page.
(function () {
  'use strict';
  var bridge = window.__orinthe;
  if (!bridge) return;
  var mouse = { x: -1, y: -1 };
  function track(e) { mouse.x = e.clientX; mouse.y = e.clientY; }
  document.addEventListener('mousemove', track, true);
  document.addEventListener('contextmenu', track, true);

  function elementOf(node) { return node && node.nodeType !== 1 ? node.parentNode : node; }
  // Class tokens compared without case.
  function hasClass(el, name) {
    var c = el && el.getAttribute ? el.getAttribute('class') : null;
    return !!c && c.toLowerCase().split(/\s+/).indexOf(name) >= 0;
  }
  function selectionRange() {
    var sel = window.getSelection();
    return sel && sel.rangeCount > 0 ? sel.getRangeAt(0) : null;
  }
  // A range inside, across or around an element marked "fsnocopy".
  function refused(range) {
    var root = elementOf(range.commonAncestorContainer);
    for (var e = root; e; e = e.parentElement) if (hasClass(e, 'fsnocopy')) return true;
    if (!root) return false;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
    for (var n = walker.nextNode(); n; n = walker.nextNode())
      if (hasClass(n, 'fsnocopy') && range.intersectsNode(n)) return true;
    return false;
  }
  document.addEventListener('copy', function (e) { e.preventDefault(); }, true);
  document.addEventListener('cut', function (e) { e.preventDefault(); }, true);
  document.addEventListener('dragstart', function (e) {
    var range = selectionRange();
    if (range && !range.collapsed && refused(range)) e.preventDefault();
  }, true);

  // The last selected character that is not blank.
  function lastNonBlank(range) {
    var root = range.commonAncestorContainer, nodes = [];
    if (root.nodeType === 3) {
      nodes.push(root);
    } else {
      var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (var n = walker.nextNode(); n; n = walker.nextNode())
        if (range.intersectsNode(n)) nodes.push(n);
    }
    for (var k = nodes.length - 1; k >= 0; k--) {
      var t = nodes[k];
      var from = t === range.startContainer ? range.startOffset : 0;
      var to = t === range.endContainer ? range.endOffset : t.data.length;
      for (var i = to - 1; i >= from; i--) if (!/\s/.test(t.data.charAt(i))) return { node: t, offset: i };
    }
    return null;
  }
  function pointOf(p) { return p ? bridge.pointHtml(p.node, p.offset) : { anchor: '', html: '' }; }

  function each(box, test) {
    return Array.prototype.filter.call(box.querySelectorAll('*'), test).reverse();
  }
  function withClass(box, name) {
    return each(box, function (el) { return el.getAttribute('class') === name; });
  }
  function paragraphLayout() {
    for (var i = 0; i < document.styleSheets.length; i++)
      if (/para/i.test(String(document.styleSheets[i].href || ''))) return true;
    return false;
  }
  // The declarations of the page's rules for "tag.class", ".class" and "tag", in sheet order.
  function ruleStyles(className, tagName) {
    var tag = tagName.toLowerCase(), wanted = [tag];
    className.split(/\s+/).forEach(function (c) {
      if (c) wanted.push(tag + '.' + c.toLowerCase(), '.' + c.toLowerCase());
    });
    var out = '';
    for (var s = 0; s < document.styleSheets.length; s++) {
      var rules = null;
      try { rules = document.styleSheets[s].cssRules; } catch (e) { rules = null; }
      if (!rules) continue;
      for (var r = 0; r < rules.length; r++) {
        var rule = rules[r];
        if (rule.selectorText && wanted.indexOf(rule.selectorText.trim().toLowerCase()) >= 0)
          out += ';' + rule.style.cssText;
      }
    }
    return out;
  }
  // The text that follows a node inside the box, up to the first that is not empty.
  function textAfter(node, box) {
    var walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
    walker.currentNode = node;
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      if (node.contains(n)) continue;
      if (n.data.length > 0) return n.data;
    }
    return '';
  }
  function removeFootnotes(box) {
    each(box, function (el) { return hasClass(el, 'fntext'); }).forEach(function (note) {
      var id = note.id ? note.id.substring(1) : '';
      var marker = id ? box.querySelector('[id="' + CSS.escape(id) + '"]') : null;
      var shown = note.style.display && note.style.display !== 'none';
      if (!shown) note.remove();
      if (!marker) return;
      if (/^\s/.test(textAfter(marker, box))) marker.remove();
      else marker.replaceWith(document.createTextNode(' '));
    });
  }
  function clean(box, o) {
    // Position anchors, and the program's bookmark markers, are not the book's text.
    each(box, function (el) { return el.getAttribute('name') === 'fssm'; })
      .concat(withClass(box, 'bn')).concat(withClass(box, 'bkmk'))
      .forEach(function (el) { el.remove(); });
    if (o.bible) {
      if (paragraphLayout()) {
        withClass(box, 'VerseOnly').forEach(function (el) { el.remove(); });
        withClass(box, 'SmBlankLine').forEach(function (el) {
          el.replaceWith(document.createElement('br'));
        });
      } else {
        withClass(box, 'ParaOnly').concat(withClass(box, 'SmBlankLine'))
          .forEach(function (el) { el.remove(); });
      }
      withClass(box, 'fsstrongs').forEach(function (el) {
        if (!o.showStrongs) { el.remove(); return; }
        var span = document.createElement('span');
        span.setAttribute('class', 'fsstrongs');
        span.innerHTML = '&nbsp;' + el.innerHTML.trim();
        el.replaceWith(span);
      });
      withClass(box, 'scripture').concat(withClass(box, 'pointer'))
        .forEach(function (el) { el.remove(); });
    }
    removeFootnotes(box);
    box.querySelectorAll('img').forEach(function (img) {
      if (img.getAttribute('src')) img.setAttribute('src', img.src);
    });
    each(box, function () { return true; }).forEach(function (el) {
      if (!box.contains(el)) return;
      if (getComputedStyle(el).display === 'none') { el.remove(); return; }
      if (el.id === 'fssh') {
        el.replaceWith.apply(el, Array.prototype.slice.call(el.childNodes));
        return;
      }
      var className = el.getAttribute('class');
      if (!className) return;
      // The element's own inline style still wins over the rules of its class.
      var own = el.getAttribute('style');
      el.setAttribute('style', ruleStyles(className, el.tagName) + (own ? ';' + own : ''));
      el.removeAttribute('class');
      if (el.style.visibility === 'hidden' || el.style.display === 'none') el.remove();
    });
  }

  bridge.extend({
    // o: bible, showStrongs, and the point whose picture is copied without a selection (x < 0:
    // the mouse pointer's).
    copyFragment: function (o) {
      var range = selectionRange();
      if (range && refused(range)) return { refused: true };
      if (!range || range.collapsed || range.toString().trim() === '') {
        var x = o.x >= 0 ? o.x : mouse.x, y = o.x >= 0 ? o.y : mouse.y;
        var el = x >= 0 ? document.elementFromPoint(x, y) : null;
        if (el && String(el.tagName).toUpperCase() === 'IMG') return { picture: String(el.src) };
        return { empty: true };
      }
      var first = pointOf(bridge.firstNonBlank(range)), last = pointOf(lastNonBlank(range));
      var box = document.createElement('div');
      box.style.cssText = 'position:fixed;left:-100000px;top:0;width:' +
                          document.documentElement.clientWidth + 'px';
      box.appendChild(range.cloneContents());
      document.body.appendChild(box);
      try {
        clean(box, o);
        return { html: box.innerHTML, text: box.innerText, first: first, last: last };
      } finally {
        box.remove();
      }
    },
  });
})();
