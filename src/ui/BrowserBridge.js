// The page side of the browser bridge. It runs at document creation in the main frame, in an
// isolated world on content pages and in the page's own world on the program's pages, after
// qwebchannel.js. The view passes ORINTHE_CONFIG (anchor name, load number, input options, the
// calls of the page's opening) and ORINTHE_HOST (the name of the bridge object). It keeps to the
// DOM (shared by all worlds), never to the page's own scripts, and sends only plain records;
// sends wait until the channel is up.
/* global ORINTHE_CONFIG, ORINTHE_HOST, QWebChannel, qt */
(function () {
  'use strict';
  if (window.__orinthe) return;
  var config = Object.assign({ anchorName: 'fssm', load: 0, program: false, reportInput: false,
                               cancelDoubleClick: false, nativeContextMenu: false,
                               nativeContextMenuWithCtrl: false, spellingMenu: false },
                              ORINTHE_CONFIG);
  var host = null, outbox = [], lastProgram = null, hoverLink = null;
  var lastSelection = '', lastCommands = '';
  var COMMANDS = ['bold', 'italic', 'underline', 'justifyLeft', 'justifyCenter', 'justifyRight',
                  'insertOrderedList', 'insertUnorderedList', 'indent', 'outdent', 'undo', 'redo',
                  'cut', 'copy', 'paste', 'formatBlock'];

  // The load this document belongs to: the number the view marked it with, where it did (this
  // script's own configuration may be an earlier load's), else the configuration's.
  var markedLoad = null;
  function loadNumber() {
    if (markedLoad === null && config.loadMark) {
      var mark = document.querySelector('meta[name="' + config.loadMark + '"][data-orinthe-view]');
      if (mark) markedLoad = Number(mark.getAttribute('content'));
      else if (document.readyState !== 'loading') markedLoad = config.load;  // a page unmarked
    }
    return markedLoad !== null ? markedLoad : config.load;
  }
  function send(method, record) {
    record.load = loadNumber();
    if (host) host[method](record); else outbox.push([method, record]);
  }
  function attr(el, name) { return (el && el.getAttribute && el.getAttribute(name)) || ''; }
  function clientHeight() {
    var s = document.scrollingElement || document.documentElement;
    return s ? s.clientHeight : window.innerHeight;
  }
  function clientWidth() {
    var s = document.scrollingElement || document.documentElement;
    return s ? s.clientWidth : window.innerWidth;
  }
  function findNamed(name) {
    if (!name) return null;
    var q = '"' + CSS.escape(name) + '"';
    return document.querySelector('[id=' + q + '],[name=' + q + ']');
  }
  function isVisible(el) {
    var r = el.getBoundingClientRect();
    return r.left >= 0 && r.top >= 0 && r.right <= clientWidth() && r.bottom <= clientHeight();
  }
  function countNonBlank(text) {
    var n = 0;
    for (var ch of text) if (!/\s/.test(ch)) n++;
    return n;
  }

  // Unit anchors. An anchor with an all-zero rectangle is not rendered; apart from the first and
  // the last such anchors are stepped over, as if they were not there.
  function anchorList() { return document.getElementsByName(config.anchorName); }
  function topOf(el) { return el.getBoundingClientRect().top; }
  function usable(list, i) {
    if (i === 0 || i === list.length - 1) return true;
    var r = list[i].getBoundingClientRect();
    return !(r.top === 0 && r.bottom === 0);
  }
  function nextUsable(list, i) { while (i < list.length && !usable(list, i)) i++; return i; }
  function prevUsable(list, i) { while (i > 0 && !usable(list, i)) i--; return i; }
  // The first usable anchor whose top is past the line; list.length when none is.
  function firstPast(list, past) {
    var lo = 0, hi = list.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1, k = nextUsable(list, mid);
      if (past(topOf(list[k]))) hi = mid; else lo = k + 1;
    }
    return lo < list.length ? nextUsable(list, lo) : lo;
  }
  function scrollState(reason, seq) {
    var list = anchorList(), n = list.length, top = -1, middle = -1;
    if (n === 1) {
      top = middle = 0;
    } else if (n > 1) {
      // The top anchor: the first one at or below the top edge, unless that one starts 3 pixels
      // or more below it; then the one before, whose text is still in view.
      var i = firstPast(list, function (t) { return t >= 0; });
      if (i > 0 && (i >= n || topOf(list[i]) >= 3)) i = prevUsable(list, i - 1);
      top = i;
      var line = Math.floor(clientHeight() / 2) + 2;
      var m = firstPast(list, function (t) { return t > line; });
      middle = m > 0 ? prevUsable(list, m - 1) : 0;
    }
    var s = document.scrollingElement || document.documentElement;
    return { reason: reason, seq: seq, top: top >= 0 ? list[top].id : '', topIndex: top,
             middle: middle >= 0 ? list[middle].id : '', middleIndex: middle, anchors: n,
             x: Math.round(window.scrollX), y: Math.round(window.scrollY),
             width: clientWidth(), height: clientHeight(), scrollHeight: s ? s.scrollHeight : 0,
             found: true };
  }
  // A scroll of the view's own: reported at once with its number; the scroll event that follows
  // it is then not taken for the user's.
  function programScroll(seq, action) {
    var found = action();
    var s = scrollState('program', seq);
    s.found = found !== false;
    lastProgram = { x: s.x, y: s.y };
    send('scrolled', s);
    return s;
  }
  window.addEventListener('scroll', function () {
    var x = Math.round(window.scrollX), y = Math.round(window.scrollY);
    if (lastProgram && lastProgram.x === x && lastProgram.y === y) return;
    lastProgram = null;
    send('scrolled', scrollState('user', 0));
  });
  window.addEventListener('resize', function () { send('scrolled', scrollState('resize', 0)); });

  // A point of the page against the unit anchors: the last anchor that starts at or before it.
  function pointRecord(node, offset) {
    var none = { anchor: '', anchorIndex: -1, offset: 0, text: '' };
    if (!node) return none;
    var list = anchorList(), lo = 0, hi = list.length - 1, found = -1;
    try {
      var probe = document.createRange();
      while (lo <= hi) {
        var mid = (lo + hi) >> 1;
        probe.setStartBefore(list[mid]);
        probe.collapse(true);
        if (probe.comparePoint(node, offset) >= 0) { found = mid; lo = mid + 1; } else hi = mid - 1;
      }
      if (found < 0) return none;
      var r = document.createRange();
      r.setStartBefore(list[found]);
      r.setEnd(node, offset);
      var text = r.toString();
      return { anchor: list[found].id, anchorIndex: found, offset: countNonBlank(text), text: text };
    } catch (e) {
      return none;
    }
  }
  // A point as the anchor before it and the page's HTML from the end of that anchor to the
  // point, for counting in the program; an empty anchor for a point before every anchor.
  function pointHtml(node, offset) {
    var p = pointRecord(node, offset);
    if (p.anchorIndex < 0) return { anchor: '', html: '' };
    try {
      var r = document.createRange();
      r.setStartAfter(anchorList()[p.anchorIndex]);
      r.setEnd(node, offset);
      return { anchor: p.anchor, html: rangeHtml(r) };
    } catch (e) {
      return { anchor: '', html: '' };
    }
  }
  function elementOf(node) { return node && node.nodeType !== 1 ? node.parentNode : node; }
  function rangeHtml(range) {
    var div = document.createElement('div');
    div.appendChild(range.cloneContents());
    return div.innerHTML;
  }
  function selectionState() {
    var sel = window.getSelection();
    var none = { anchor: '', anchorIndex: -1, offset: 0, text: '' };
    if (!sel || sel.rangeCount === 0)
      return { collapsed: true, text: '', html: '', parentClass: '', start: none, end: none };
    var r = sel.getRangeAt(0);
    return { collapsed: r.collapsed, text: r.collapsed ? '' : sel.toString(),
             html: r.collapsed ? '' : rangeHtml(r),
             parentClass: attr(elementOf(r.commonAncestorContainer), 'class'),
             start: pointRecord(r.startContainer, r.startOffset),
             end: pointRecord(r.endContainer, r.endOffset) };
  }
  function sendSelection() {
    var s = selectionState(), key = JSON.stringify(s);
    if (key !== lastSelection) { lastSelection = key; send('selectionChanged', s); }
    sendCommands();
  }
  // The engine already sends selectionchange at most once a task.
  document.addEventListener('selectionchange', sendSelection);

  // Form fields, per form: INPUT, then TEXTAREA, then SELECT, each in document order.
  function fieldList(form) {
    var fields = [];
    ['INPUT', 'TEXTAREA', 'SELECT'].forEach(function (tag) {
      var els = form.getElementsByTagName(tag);
      for (var j = 0; j < els.length; j++) fields.push(els[j]);
    });
    return fields;
  }
  function fieldRecord(el) {
    var tag = el.tagName.toUpperCase(), options = [];
    if (tag === 'SELECT')
      for (var k = 0; k < el.options.length; k++) {
        var o = el.options[k];
        options.push({ value: attr(o, 'value'), text: o.text, selected: o.selected });
      }
    return { tag: tag, type: tag === 'INPUT' ? String(el.type || 'text').toUpperCase() : '',
             name: attr(el, 'name'), value: tag === 'SELECT' ? '' : String(el.value),
             checked: !!el.checked, options: options };
  }
  function formsState() {
    var forms = [];
    for (var i = 0; i < document.forms.length; i++) {
      var f = document.forms[i];
      forms.push({ name: attr(f, 'name'), fields: fieldList(f).map(fieldRecord) });
    }
    return { forms: forms };
  }
  function isField(el) { return el && /^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName || ''); }
  function onFieldEvent(e) {
    if (isField(e.target)) send('formsChanged', formsState());
  }
  document.addEventListener('input', onFieldEvent, true);
  document.addEventListener('change', onFieldEvent, true);

  // Editing command states, sent when they change while the page can be edited.
  function isEditable() {
    if (document.designMode === 'on') return true;
    var a = document.activeElement;
    return !!((document.body && document.body.isContentEditable) || (a && a.isContentEditable));
  }
  function commandsState() {
    var c = {};
    COMMANDS.forEach(function (name) {
      var e = false, s = false, v = '';
      try {
        e = document.queryCommandEnabled(name);
        s = document.queryCommandState(name);
        if (name === 'formatBlock') v = String(document.queryCommandValue(name) || '');
      } catch (x) {}
      c[name] = { enabled: e, state: s, value: v };
    });
    return { commands: c };
  }
  function sendCommands() {
    if (!isEditable()) return;
    var s = commandsState(), key = JSON.stringify(s);
    if (key !== lastCommands) { lastCommands = key; send('commandsChanged', s); }
  }
  document.addEventListener('input', function (e) {
    if (e.target && e.target.isContentEditable) {
      send('contentEdited', { inputType: e.inputType || '' });
      sendCommands();
    }
  }, true);
  document.addEventListener('keyup', sendCommands, true);
  document.addEventListener('mouseup', sendCommands, true);

  // Links, clicks and the element under a point.
  function linkOf(node) {
    for (var e = elementOf(node); e && e !== document.body; e = e.parentNode)
      if (e.nodeType === 1 && String(e.tagName).toUpperCase() === 'A') return e;
    return null;
  }
  function modifiers(e) {
    return { ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey };
  }
  function caretPoint(x, y) {
    var r = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    return r ? pointRecord(r.startContainer, r.startOffset) : pointRecord(null, 0);
  }
  function pointTarget(el, x, y) {
    el = elementOf(el);
    var tag = el && el.tagName ? String(el.tagName).toUpperCase() : '';
    var link = linkOf(el);
    return { tag: tag, id: attr(el, 'id'), className: attr(el, 'class'),
             parentClass: attr(el && el.parentNode, 'class'), alt: attr(el, 'alt'),
             imageSrc: tag === 'IMG' ? String(el.src) : '', linkHref: attr(link, 'href'),
             editable: !!(el && el.isContentEditable), point: caretPoint(x, y) };
  }
  function decode(text) { try { return decodeURIComponent(text); } catch (e) { return text; } }
  function withoutFragment(url) { var i = url.indexOf('#'); return i < 0 ? url : url.slice(0, i); }
  // The anchor name of a link inside this page, or null for a link elsewhere.
  function pageAnchor(href, url) {
    if (href.charAt(0) === '#') return decode(href.slice(1));
    var i = url.indexOf('#');
    if (i >= 0 && withoutFragment(url) === withoutFragment(location.href))
      return decode(url.slice(i + 1));
    return null;
  }
  // What the page's modules tell about a link (plain name-text pairs), merged in module order.
  var linkContexts = [];
  function linkContext(a) {
    var out = {};
    linkContexts.forEach(function (f) {
      var c = f(a) || {};
      Object.keys(c).forEach(function (k) { out[k] = String(c[k]); });
    });
    return out;
  }
  function onClick(e) {
    if (e.button > 1) return;
    // A movie's scripts click what they like: only its user's clicks count.
    if (!e.isTrusted && config.reportInput) {
      if (linkOf(e.target)) e.preventDefault();
      return;
    }
    var a = linkOf(e.target);
    if (a && a.hasAttribute('href')) {
      e.preventDefault();
      var href = attr(a, 'href'), url = typeof a.href === 'string' ? a.href : href;
      var anchor = pageAnchor(href, url);
      var r = { href: href, url: url, anchor: anchor === null ? '' : anchor,
                inPage: anchor !== null, target: attr(a, 'target'), button: e.button,
                x: e.clientX, y: e.clientY, id: attr(a, 'id'), context: linkContext(a),
                marker: isPlaced(a) };
      Object.assign(r, modifiers(e));
      send('linkClicked', r);
      return;
    }
    var c = { button: e.button, x: e.clientX, y: e.clientY,
              target: pointTarget(e.target, e.clientX, e.clientY) };
    Object.assign(c, modifiers(e));
    send('pageClicked', c);
  }
  document.addEventListener('click', onClick, true);
  // The view's marker key comes behind every key it gave the page before it: the page answers
  // once their edits were reported. The page itself never sees it.
  var markersSeen = 0;
  function isMarker(e) { return e.isTrusted && e.key === 'F24' && !e.ctrlKey && !e.altKey; }
  window.addEventListener('keydown', function (e) {
    if (!isMarker(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    markersSeen++;
    send('inputTaken', { seen: markersSeen });
  }, true);
  ['keypress', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (isMarker(e)) { e.preventDefault(); e.stopImmediatePropagation(); }
    }, true);
  });
  // A movie page's navigations need its user: the view hears of every real press, before the
  // page's own handlers run.
  if (config.reportInput) {
    ['pointerdown', 'keydown'].forEach(function (type) {
      window.addEventListener(type, function (e) { if (e.isTrusted) send('userInput', {}); }, true);
    });
  }

  // The forms of the program's pages are sent by the view (formSubmitted), so that the reply is a
  // load of its own, at content trust. Reading through the prototype keeps a field named
  // "action" or "method" from standing in for the form's own attribute.
  function formValue(form, submitter, attribute, property) {
    if (submitter && submitter.hasAttribute(attribute)) return String(submitter[property] || '');
    var d = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, property);
    return String(d.get.call(form) || '');
  }
  function sendForm(form, submitter) {
    var entries = [];
    new FormData(form).forEach(function (value, name) {
      entries.push([name, typeof value === 'string' ? value : '']);
    });
    if (submitter && submitter.name) entries.push([submitter.name, String(submitter.value || '')]);
    send('formSubmitted', { url: formValue(form, submitter, 'formaction', 'action'),
                            method: formValue(form, submitter, 'formmethod', 'method').toLowerCase(),
                            enctype: formValue(form, submitter, 'formenctype', 'enctype').toLowerCase(),
                            target: formValue(form, submitter, 'formtarget', 'target'),
                            entries: entries });
  }
  if (config.program) {
    HTMLFormElement.prototype.submit = function () { sendForm(this, null); };
    window.addEventListener('submit', function (e) {
      var form = e.target, submitter = e.submitter || null;
      if (e.defaultPrevented || formValue(form, submitter, 'formmethod', 'method') === 'dialog') return;
      e.preventDefault();
      sendForm(form, submitter);
    });
  }
  document.addEventListener('auxclick', onClick, true);
  document.addEventListener('mousedown', function (e) {
    if (config.cancelDoubleClick && e.detail > 1) e.preventDefault();
  }, true);
  document.addEventListener('dblclick', function (e) {
    if (config.cancelDoubleClick) e.preventDefault();
  }, true);

  function linkRect(a, x, y) {
    var rects = a.getClientRects(), pick = rects.length ? rects[0] : a.getBoundingClientRect();
    for (var i = 0; i < rects.length; i++) {
      var r = rects[i];
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) { pick = r; break; }
    }
    return { left: Math.round(pick.left), top: Math.round(pick.top),
             width: Math.round(pick.width), height: Math.round(pick.height) };
  }
  document.addEventListener('mouseover', function (e) {
    var a = linkOf(e.target);
    if (a === hoverLink) return;
    if (hoverLink) send('linkHover', { over: false });
    hoverLink = a;
    if (a)
      send('linkHover', { over: true, href: attr(a, 'href'),
                          url: typeof a.href === 'string' ? a.href : attr(a, 'href'),
                          name: attr(a, 'name'), title: attr(a, 'title'), text: a.innerText || '',
                          rect: linkRect(a, e.clientX, e.clientY), x: e.clientX, y: e.clientY });
  }, true);
  document.addEventListener('mouseout', function (e) {
    if (hoverLink && (!e.relatedTarget || linkOf(e.relatedTarget) !== hoverLink)) {
      hoverLink = null;
      send('linkHover', { over: false });
    }
  }, true);

  // Made at its first use: a word segmenter costs a page milliseconds before its first layout.
  var segmenter;
  function wordSegmenter() {
    if (segmenter === undefined)
      segmenter = typeof Intl !== 'undefined' && Intl.Segmenter
                  ? new Intl.Segmenter(undefined, { granularity: 'word' }) : null;
    return segmenter;
  }
  function segmentsOf(node) {
    return node && node.nodeType === 3 && wordSegmenter()
           ? Array.from(segmenter.segment(node.data)) : [];
  }
  function wordRecord(text, parent) {
    return { text: text, parentClass: attr(parent, 'class'), parentValue: attr(parent, 'value') };
  }
  // The nearest word before (or after) a point of a text node, on through the page's text.
  function wordNear(node, offset, forward) {
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    walker.currentNode = node;
    for (var n = node, steps = 0; n && steps < 64;
         n = forward ? walker.nextNode() : walker.previousNode(), steps++) {
      var segs = segmentsOf(n);
      if (!forward) segs.reverse();
      for (var i = 0; i < segs.length; i++) {
        var s = segs[i];
        if (!s.isWordLike) continue;
        if (n === node && (forward ? s.index < offset : s.index + s.segment.length > offset))
          continue;
        return wordRecord(s.segment, n.parentNode);
      }
    }
    return wordRecord('', null);
  }
  // The first selected character that is not blank, as a text node and an offset.
  function firstNonBlank(range) {
    var root = range.commonAncestorContainer;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var n = root.nodeType === 3 ? root : walker.nextNode(); n; n = walker.nextNode()) {
      if (!range.intersectsNode(n)) continue;
      var from = n === range.startContainer ? range.startOffset : 0;
      var to = n === range.endContainer ? range.endOffset : n.data.length;
      for (var i = from; i < to; i++) if (!/\s/.test(n.data.charAt(i))) return { node: n, offset: i };
      if (n === root) break;
    }
    return null;
  }
  // Whether the text from..to of a node is drawn under the point (not merely the nearest text).
  function covers(node, from, to, x, y) {
    var r = document.createRange();
    r.setStart(node, from);
    r.setEnd(node, to);
    var rects = r.getClientRects();
    for (var i = 0; i < rects.length; i++) {
      var b = rects[i];
      if (x >= b.left - 1 && x <= b.right + 1 && y >= b.top - 1 && y <= b.bottom + 1) return true;
    }
    return false;
  }
  // The word at a point by word segmentation; a bracket stands for itself, so that the word
  // beside it can be taken. With the words right before and after it.
  function wordAt(x, y) {
    var none = { text: '', parent: null, before: wordRecord('', null), after: wordRecord('', null) };
    var r = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    if (!r || r.startContainer.nodeType !== 3) return none;
    var node = r.startContainer, data = node.data, off = r.startOffset, text = '', at = off, end = off;
    if (data.length > 0 && wordSegmenter()) {
      var seg = segmenter.segment(data).containing(Math.min(off, Math.max(0, data.length - 1)));
      if (seg && (seg.isWordLike || /^[()<>]/.test(seg.segment)) &&
          covers(node, seg.index, seg.index + seg.segment.length, x, y)) {
        text = seg.segment;
        at = seg.index;
        end = seg.index + seg.segment.length;
      }
    }
    return { text: text, parent: node.parentNode, before: wordNear(node, at, false),
             after: wordNear(node, end, true) };
  }
  // What a menu at the point (x, y) over the element is given: the selection, the word there
  // and the words beside it, the element's target.
  function menuRecord(x, y, target, mods) {
    var sel = window.getSelection();
    var range = sel && sel.rangeCount > 0 && !sel.isCollapsed ? sel.getRangeAt(0) : null;
    var word = wordAt(x, y);
    var selParent = range ? elementOf(range.commonAncestorContainer) : null;
    var first = range ? firstNonBlank(range) : null;
    var r = { x: x, y: y,
              selectionText: range ? sel.toString() : '', selectionHtml: range ? rangeHtml(range) : '',
              word: word.text, wordParentClass: attr(word.parent, 'class'),
              wordParentValue: attr(word.parent, 'value'),
              selectionParentClass: attr(selParent, 'class'),
              selectionParentValue: attr(selParent, 'value'),
              wordBefore: first ? wordNear(first.node, first.offset, false) : word.before,
              wordAfter: first ? wordNear(first.node, first.offset, true) : word.after,
              target: pointTarget(target, x, y) };
    Object.assign(r, mods);
    return r;
  }
  // Where the keyboard opens the menu: on the end of the selection, else at the caret, else on
  // the first text in sight.
  function keyboardMenuPoint() {
    var sel = window.getSelection();
    if (sel && sel.rangeCount > 0) {
      var rects = sel.getRangeAt(sel.rangeCount - 1).getClientRects();
      for (var i = rects.length - 1; i >= 0; i--) {
        var b = rects[i];
        if (b.bottom > 0 && b.top < window.innerHeight && b.right > 0 && b.left < window.innerWidth)
          return { x: Math.max(0, Math.min(b.right - 1, window.innerWidth - 1)),
                   y: Math.round(b.top + b.height / 2) };
      }
    }
    for (var y = 8; y < window.innerHeight; y += 12)
      for (var x = 8; x < Math.min(window.innerWidth, 400); x += 12) {
        var r = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
        if (r && r.startContainer.nodeType === 3 && /\S/.test(r.startContainer.data))
          return { x: x, y: y };
      }
    return { x: 8, y: 8 };
  }
  document.addEventListener('contextmenu', function (e) {
    if (config.nativeContextMenu) return;
    if (config.nativeContextMenuWithCtrl && e.ctrlKey) return;
    // In editable text the engine still hears of the click, for the spelling of the word under
    // it; the view keeps the engine's own menu shut.
    var editable = document.designMode === 'on' || (e.target && e.target.isContentEditable);
    if (!(config.spellingMenu && editable)) e.preventDefault();
    send('contextMenu', menuRecord(e.clientX, e.clientY, e.target, modifiers(e)));
  }, true);

  // Changes to the page.
  function all(selector) { return Array.prototype.slice.call(document.querySelectorAll(selector)); }
  function afterInOrder(node) {
    while (node && !node.nextSibling) node = node.parentNode;
    return node ? node.nextSibling : null;
  }
  function nextInOrder(node) { return node.firstChild || afterInOrder(node); }
  function positionId(el) { return /^..\d+$/.test(attr(el, 'id')); }
  // From the end of an anchor: the first element with text of its own, or a second BR in a row;
  // passing another anchor's element, or meeting text directly, ends the walk without a target.
  function contentTarget(anchor) {
    var node = afterInOrder(anchor), lastWasBr = false;
    while (node) {
      if (node.nodeType === 3) {
        if (/\S/.test(node.data)) return null;
        node = nextInOrder(node);
        continue;
      }
      if (node.nodeType !== 1) { node = afterInOrder(node); continue; }
      var tag = node.tagName.toUpperCase();
      if (tag === 'A') { node = afterInOrder(node); continue; }
      if (positionId(node)) return null;
      if (tag === 'BR') {
        if (lastWasBr) return node;
        lastWasBr = true;
        node = afterInOrder(node);
        continue;
      }
      if ((node.innerText || '').trim() !== '') return node;
      // Only a BR right after a BR makes a target; any other element comes between them.
      lastWasBr = false;
      node = nextInOrder(node);
    }
    return null;
  }
  function nextOfClass(anchor, className) {
    for (var node = afterInOrder(anchor); node; node = nextInOrder(node))
      if (node.nodeType === 1 && node.classList.contains(className)) return node;
    return null;
  }
  var VOID = /^(BR|IMG|HR|INPUT|WBR)$/;

  // Elements the view describes rather than writes: the text and the attribute values go in as
  // they stand and are never parsed, so book and user text put there cannot run. Tags that run or
  // load code, event handler attributes and script addresses are refused.
  var NAME = /^[A-Za-z][A-Za-z0-9_:.-]*$/;
  var UNSAFE_TAG = /^(script|style|iframe|frame|frameset|object|embed|applet|link|meta|base|form|template|svg|math|noscript)$/i;
  var URL_ATTRIBUTE = /^(href|src|action|formaction|data|poster|background|xlink:href|srcset)$/i;
  function isScriptUrl(value) {
    try {
      var protocol = new URL(value, document.baseURI).protocol.toLowerCase();
      return protocol === 'javascript:' || protocol === 'vbscript:';
    } catch (e) {
      return /^(javascript|vbscript):/i.test(String(value).replace(/[\u0000-\u0020]/g, ''));
    }
  }
  function buildElement(d) {
    var tag = String((d && d.tag) || '');
    if (!/^[A-Za-z][A-Za-z0-9]*$/.test(tag) || UNSAFE_TAG.test(tag)) return null;
    var el = document.createElement(tag);
    var attributes = (d && d.attributes) || [];
    for (var i = 0; i < attributes.length; i++) {
      var name = String(attributes[i][0]), value = String(attributes[i][1]);
      if (!NAME.test(name) || /^on/i.test(name)) return null;
      if (URL_ATTRIBUTE.test(name) && isScriptUrl(value)) return null;
      el.setAttribute(name, value);
    }
    if (d.text) el.appendChild(document.createTextNode(String(d.text)));
    return el;
  }
  // The markers the view put in: their links are the program's, not the page's own.
  var placed = new WeakSet();
  function isPlaced(node) {
    for (var e = node; e; e = e.parentNode) if (placed.has(e)) return true;
    return false;
  }
  // Puts a marker (raw markup or a built element) at a place relative to target.
  function placeMarker(target, where, m) {
    var what;
    if (m.element) {
      what = buildElement(m.element);
      if (!what) return false;
      placed.add(what);
    } else {
      var t = document.createElement('template');
      t.innerHTML = m.html;
      what = t.content;
      Array.prototype.forEach.call(what.childNodes, function (n) { placed.add(n); });
    }
    if (where === 'afterend') target.after(what);
    else if (where === 'beforebegin') target.before(what);
    else target.prepend(what);
    return true;
  }
  var api = {
    state: function () {
      return { scroll: scrollState('load', 0), selection: selectionState(), forms: formsState(),
               commands: isEditable() ? commandsState() : { commands: {} } };
    },
    configure: function (c) { Object.assign(config, c); return true; },
    // The menu the keyboard asks for (Shift+F10, the Menu key), as a right click there gives it.
    keyboardMenu: function () {
      var p = keyboardMenuPoint();
      var target = document.elementFromPoint(p.x, p.y) || document.body;
      send('contextMenu', menuRecord(p.x, p.y, target,
                                     { shift: false, ctrl: false, alt: false, meta: false }));
      return true;
    },
    // which: "point" (the caret at x, y), "start" or "end" of the selection.
    pointHtml: function (which, x, y) {
      if (which === 'point') {
        var c = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
        return c ? pointHtml(c.startContainer, c.startOffset) : { anchor: '', html: '' };
      }
      var sel = window.getSelection();
      if (!sel || sel.rangeCount === 0) return { anchor: '', html: '' };
      var range = sel.getRangeAt(0);
      return which === 'end' ? pointHtml(range.endContainer, range.endOffset)
                             : pointHtml(range.startContainer, range.startOffset);
    },
    scrollToAnchor: function (seq, name, toTop, onlyIfHidden) {
      return programScroll(seq, function () {
        var el = findNamed(name);
        if (!el) return false;
        if ((!toTop || onlyIfHidden) && isVisible(el)) return true;
        if (toTop && el.offsetTop >= 0) {
          var y = 0;
          for (var p = el; p && p !== document.body; p = p.offsetParent) y += p.offsetTop;
          window.scrollTo(0, y);
          window.scrollTo(0, y);
        } else {
          el.scrollIntoView(!!toTop);
        }
        return true;
      });
    },
    showRange: function (seq, startName, endName) {
      return programScroll(seq, function () {
        var s = findNamed(startName);
        if (!s) return false;
        var e = endName ? findNamed(endName) : null;
        if (!endName && isVisible(s)) return true;
        if (!e) e = s;
        var top = Math.round(topOf(s)), gap = Math.round(topOf(e)) - top, h = clientHeight();
        var margin = gap < h ? Math.trunc((h - gap) / 2) : 2;
        window.scrollBy(0, top - margin);
        return true;
      });
    },
    centerElement: function (seq, name) {
      return programScroll(seq, function () {
        var el = findNamed(name);
        if (!el) return false;
        var r = el.getBoundingClientRect();
        window.scrollBy(0, Math.round(r.top - Math.trunc((clientHeight() - r.height) / 2)));
        return true;
      });
    },
    scrollTo: function (seq, x, y) {
      return programScroll(seq, function () { window.scrollTo(x, y); return true; });
    },
    scrollBy: function (seq, dx, dy) {
      return programScroll(seq, function () { window.scrollBy(dx, dy); return true; });
    },
    selection: function () { return selectionState(); },
    anchorIds: function () {
      return Array.prototype.map.call(anchorList(), function (a) { return attr(a, 'id'); });
    },
    insertMarkers: function (markers) {
      // Every place is found before anything is put in: reading text after a change would lay
      // the whole page out again for each marker.
      var places = markers.map(function (m) {
        var anchor = document.getElementById(m.anchor);
        if (!anchor) return null;
        if (m.place === 'afterAnchor') return [anchor, 'afterend'];
        if (m.place === 'afterClass') {
          var t = nextOfClass(anchor, m.className);
          return t ? [t, 'afterend'] : null;
        }
        var c = contentTarget(anchor);
        // Void elements hold nothing: the marker goes right before them.
        return c ? [c, VOID.test(c.tagName) ? 'beforebegin' : 'afterbegin'] : null;
      });
      var n = 0;
      markers.forEach(function (m, i) {
        if (places[i] && placeMarker(places[i][0], places[i][1], m)) n++;
      });
      return n;
    },
    // Removes the elements and puts the markers in, in one task: the page is never laid out
    // without either, so a scroll that follows sees the final text.
    replaceMarkers: function (selector, markers) {
      api.removeElements(selector, false);
      return api.insertMarkers(markers);
    },
    removeElements: function (selector, contentOnly) {
      var els = all(selector).reverse();
      els.forEach(function (el) { if (contentOnly) el.innerHTML = ''; else el.remove(); });
      return els.length;
    },
    unwrapElements: function (selector, textOnly) {
      var els = all(selector).reverse();
      els.forEach(function (el) {
        if (textOnly) el.replaceWith(document.createTextNode(el.textContent));
        else el.replaceWith.apply(el, Array.prototype.slice.call(el.childNodes));
      });
      return els.length;
    },
    wrapElements: function (selector, before, after) {
      var els = all(selector).reverse();
      els.forEach(function (el) { el.outerHTML = before + el.innerHTML + after; });
      return els.length;
    },
    // Replaces each element by a built one that holds its text, then the element's own content.
    replaceWithElement: function (selector, description) {
      if (!buildElement(description)) return 0;
      var els = all(selector).reverse();
      els.forEach(function (el) {
        var wrapper = buildElement(description);
        wrapper.append.apply(wrapper, Array.prototype.slice.call(el.childNodes));
        el.replaceWith(wrapper);
      });
      return els.length;
    },
    setAttribute: function (selector, name, value) {
      var els = all(selector);
      els.forEach(function (el) {
        if (value === null) el.removeAttribute(name); else el.setAttribute(name, value);
      });
      return els.length;
    },
    revealHidden: function (selector) {
      var n = 0;
      all(selector).reverse().forEach(function (el) {
        for (var p = el.parentElement; p && p !== document.body; p = p.parentElement)
          if (getComputedStyle(p).display === 'none') { p.style.display = 'inline'; n++; break; }
      });
      return n;
    },
    documentHtml: function () { return document.documentElement.outerHTML; },
    // The document as it is saved: without the view's charset declaration, content policy and
    // marked elements in the head, and, unless keepEditable, without the body's editing switch.
    // Only the head is cleaned on a copy; the body is written as it stands, behind a start tag
    // taken from a copy of the body alone.
    savedDocument: function (policy, keepEditable) {
      var root = document.documentElement;
      if (!root) return '';
      // An element the view put in goes with the blank the parser put after it, so that saving
      // again and again never adds blank lines.
      function removeWithBlank(el) {
        var next = el.nextSibling;
        if (next && next.nodeType === 3 && /^\s*$/.test(next.data)) next.remove();
        el.remove();
      }
      function isMeta(el) { return !!el && el.nodeType === 1 && el.tagName === 'META'; }
      function cleanHead(head) {
        Array.prototype.slice.call(head.children).forEach(function (el) {
          if (isMeta(el) &&
              String(el.getAttribute('http-equiv') || '').toLowerCase() === 'content-security-policy' &&
              el.getAttribute('content') === policy)
            removeWithBlank(el);
        });
        var first = head.firstElementChild;
        if (isMeta(first) && first.hasAttribute('charset')) removeWithBlank(first);
        Array.prototype.slice.call(head.querySelectorAll('base[data-orinthe-view],' +
                                                         'meta[data-orinthe-view]'))
          .forEach(removeWithBlank);
      }
      function cleanBody(body) {
        if (body && !keepEditable) body.removeAttribute('contenteditable');
      }
      // An element's start and end tags, from a copy of it without its content.
      function tags(el) {
        var html = el.cloneNode(false).outerHTML, at = html.lastIndexOf('</');
        return [html.slice(0, at), html.slice(at)];
      }
      var doctype = document.doctype ? '<!DOCTYPE ' + document.doctype.name + '>\n' : '';
      var head = root.querySelector('head'), body = root.querySelector('body');
      if ((head && head.parentNode !== root) || (body && body.parentNode !== root)) {
        var copy = root.cloneNode(true);
        var copyHead = copy.querySelector('head');
        if (copyHead) cleanHead(copyHead);
        cleanBody(copy.querySelector('body'));
        return doctype + copy.outerHTML;
      }
      var rootTags = tags(root), out = rootTags[0];
      for (var n = root.firstChild; n; n = n.nextSibling) {
        if (n === head) {
          var headCopy = head.cloneNode(true);
          cleanHead(headCopy);
          out += headCopy.outerHTML;
        } else if (n === body) {
          var bodyTag = body.cloneNode(false);
          cleanBody(bodyTag);
          var bodyTags = tags(bodyTag);
          out += bodyTags[0] + body.innerHTML + bodyTags[1];
        } else if (n.nodeType === 1) {
          out += n.outerHTML;
        } else {
          var holder = document.createElement('div');
          holder.appendChild(n.cloneNode(true));
          out += holder.innerHTML;
        }
      }
      return doctype + out + rootTags[1];
    },
    // A module's call, then the document as savedDocument gives it, in one step of the page (no
    // edit comes in between): { answer: the call's answer, document: the document }.
    savedDocumentAfter: function (policy, keepEditable, name, args) {
      var answer = window.__orinthe.call(name, args);
      return { answer: answer === undefined ? null : answer,
               document: api.savedDocument(policy, keepEditable) };
    },
    bodyHtml: function () { return document.body ? document.body.innerHTML : ''; },
    setContentEditable: function (on) {
      if (document.body) document.body.contentEditable = on ? 'true' : 'false';
      lastCommands = '';
      sendCommands();
      return true;
    },
    execCommand: function (name, value) {
      var ok = false;
      try { ok = document.execCommand(name, false, value); } catch (e) {}
      sendCommands();
      return ok;
    },
    computedStyle: function (selector, properties) {
      var el = document.querySelector(selector), out = {};
      if (el) {
        var cs = getComputedStyle(el);
        properties.forEach(function (p) { out[p] = cs.getPropertyValue(p); });
      }
      return out;
    },
    setFormFields: function (updates) {
      var n = 0;
      updates.forEach(function (u) {
        var form = document.forms[u.form];
        var el = form ? fieldList(form)[u.field] : null;
        if (!el) return;
        var tag = el.tagName.toUpperCase(), type = String(el.type || '').toUpperCase();
        if (tag === 'SELECT') {
          for (var k = 0; k < el.options.length; k++) el.options[k].selected = !!u.selected[k];
        } else if (type === 'RADIO' || type === 'CHECKBOX') {
          el.checked = !!u.checked;
        } else {
          el.value = u.value;
        }
        n++;
      });
      send('formsChanged', formsState());
      return n;
    },
    elementRect: function (selector) {
      var el = document.querySelector(selector);
      if (!el) return null;
      var r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    },
  };
  window.__orinthe = {
    call: function (name, args) {
      if (!api.hasOwnProperty(name)) throw new Error('no bridge call ' + name);
      return api[name].apply(null, args || []);
    },
    // A module of the view (appended to this script) adds its calls; a name taken stays as it is.
    extend: function (functions) {
      Object.keys(functions).forEach(function (name) {
        if (!api.hasOwnProperty(name)) api[name] = functions[name];
      });
    },
    // A module's own record for the view (TBrowserView::ModuleEvent).
    notify: function (name, record) { send('moduleEvent', { name: name, record: record }); },
    // f(link) answers what the module knows of a clicked link, sent with the click.
    addLinkContext: function (f) { linkContexts.push(f); },
    // A point (a node and an offset) as the unit anchor before it and the HTML from there.
    pointHtml: function (node, offset) { return pointHtml(node, offset); },
    firstNonBlank: function (range) { return firstNonBlank(range); },
  };

  // The calls the view recorded for this page (config.opening), made once the page and its
  // style sheets and pictures are in, before it reports ready. Only the document the view marked
  // with that load makes them: one the page moved to keeps the script.
  function makeOpening() {
    var mark = document.querySelector('meta[name="' + config.loadMark + '"][data-orinthe-view]');
    if (!mark || Number(mark.getAttribute('content')) !== config.load) return false;
    config.opening.forEach(function (c) {
      try {
        window.__orinthe.call(c[0], c[1]);
      } catch (e) {
        console.error(e && e.stack ? e.stack : String(e));
      }
    });
    return true;
  }
  function sendReady() {
    var opened = config.opening ? makeOpening() : false;
    var s = api.state();
    send('pageReady', { url: location.href, scroll: s.scroll, selection: s.selection,
                        forms: s.forms, commands: s.commands, opened: opened });
  }
  if (config.opening && document.readyState !== 'complete')
    window.addEventListener('load', sendReady);
  else if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', sendReady);
  else
    sendReady();
  if (typeof qt !== 'undefined' && qt.webChannelTransport)
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects[ORINTHE_HOST];
      var queued = outbox;
      outbox = [];
      queued.forEach(function (m) { host[m[0]](m[1]); });
    });
})();
