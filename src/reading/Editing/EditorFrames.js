// The editor's module of the browser bridge (EditorFrames.h). It hands the program the edited
// document without the markup the view put in, the text of a stretch of the document with a map
// from text offsets to its text nodes (for the reference parser, which runs in the program), and
// puts the links the program found back into the text. Each scan is kept under a number; links
// of a scan go in only where the text they cover is still the text that was scanned.
(function () {
  'use strict';
  var orinthe = window.__orinthe;
  if (!orinthe || !orinthe.extend) return;

  var BLOCK = /^(P|DIV|LI|UL|OL|TABLE|TR|TD|TH|H[1-6]|BLOCKQUOTE|PRE|DD|DT|DL|ADDRESS|CENTER|HR|TBODY|THEAD)$/;
  var BREAK = '\r\n';
  var scans = {}, nextScan = 1, version = 0, pasteStart = null;
  var LOOK_BACK = 300;

  // Editable text shows the text cursor over links; they take the hand. A print shows no caret
  // or focus ring. An adopted sheet is no part of the document, so it is never saved with it.
  try {
    var handSheet = new CSSStyleSheet();
    handSheet.replaceSync('a[href] { cursor: pointer; }\n' +
                          '@media print { * { caret-color: transparent !important;' +
                          ' outline: none !important; } }');
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([handSheet]);
  } catch (e) { /* an engine without constructed sheets keeps the text cursor */ }

  function isTag(el, tag) { return !!el && el.nodeType === 1 && el.tagName === tag; }
  function linkOf(node) {
    for (var e = node.parentNode; e && e !== document.body; e = e.parentNode)
      if (isTag(e, 'A')) return e;
    return null;
  }
  function isBlock(el) { return el && el.nodeType === 1 && BLOCK.test(el.tagName); }
  function blockOf(node) {
    for (var e = node && node.nodeType === 1 ? node : node && node.parentNode; e; e = e.parentNode)
      if (e === document.body || isBlock(e)) return e;
    return document.body;
  }

  // The text of a range: its text nodes' data, a line break where a block or a BR begins or
  // ends; with one entry per text node (its start in the text, the node, the part of its data
  // taken) and what link holds it.
  function afterSubtree(node) {
    while (node && !node.nextSibling) node = node.parentNode;
    return node ? node.nextSibling : null;
  }
  // The nodes are walked from the range's start to its end in document order: asking the range
  // about each node would count the siblings before it every time.
  function scanRange(range) {
    var text = '', nodes = [], root = range.commonAncestorContainer;
    if (root.nodeType !== 1) root = root.parentNode;
    var sc = range.startContainer, ec = range.endContainer;
    var first = sc.nodeType === 3 ? sc : (sc.childNodes[range.startOffset] || afterSubtree(sc));
    var last = ec.nodeType === 3 ? ec : null;
    var stop = ec.nodeType === 3 ? null : (ec.childNodes[range.endOffset] || afterSubtree(ec));
    var lastBreak = true, rootAt = first ? offsetIn(root, first, 0) : 0;
    function lineBreak() {
      if (!lastBreak) { text += BREAK; lastBreak = true; }
    }
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    if (first && root.contains(first)) walker.currentNode = first; else first = null;
    for (var n = first; n && n !== stop; n = walker.nextNode()) {
      if (n.nodeType === 1) {
        if (isBlock(n) || isTag(n, 'BR')) lineBreak();
        continue;
      }
      var before = rootAt;
      rootAt += n.data.length;
      var from = n === sc ? range.startOffset : 0;
      var to = n === ec ? range.endOffset : n.data.length;
      if (to > from) {
        // A block's end: the text that follows starts a line of its own.
        var prev = n.previousSibling;
        if (prev && isBlock(prev)) lineBreak();
        var a = linkOf(n);
        nodes.push({ start: text.length, node: n, from: from, data: n.data.slice(from, to),
                     at: before + from, href: a ? (a.getAttribute('href') || '') : null,
                     nested: !!(a && linkOf(a)) });
        // A blank the editor keeps as a no-break space is a blank to the parser.
        text += n.data.slice(from, to).replace(/\u00A0/g, ' ');
        lastBreak = false;
      }
      if (n === last) break;
    }
    return { text: text, nodes: nodes, root: root };
  }
  // The text of the last section anchor at or before the node.
  function contextBefore(node) {
    var list = document.querySelectorAll('a[id^="fsxf"]'), text = '';
    for (var i = 0; i < list.length; i++) {
      var pos = list[i].compareDocumentPosition(node);
      if (list[i] === node || list[i].contains(node) || (pos & Node.DOCUMENT_POSITION_FOLLOWING))
        text = list[i].textContent;
      else
        break;
    }
    return text;
  }
  function keep(scan, context, kind) {
    var id = nextScan++;
    scans[id] = scan;
    // Only the last few scans can still be answered.
    delete scans[id - 8];
    // Only the text that stands in links is told: [start, length, href, nested].
    var links = [];
    scan.nodes.forEach(function (e) {
      if (e.href !== null) links.push([e.start, e.data.length, e.href, e.nested]);
    });
    return { scan: id, version: version, kind: kind, text: scan.text, context: context,
             links: links };
  }
  function caretRange() {
    var sel = window.getSelection();
    return sel && sel.rangeCount > 0 ? sel.getRangeAt(0) : null;
  }
  // A character offset inside root, counted over its text nodes.
  function offsetIn(root, node, offset) {
    var r = document.createRange();
    r.setStart(root, 0);
    try { r.setEnd(node, offset); } catch (e) { return -1; }
    return r.toString().length;
  }
  // The point of a character offset inside root: the first text node past it, or the end.
  // With atEnd, a point between two text nodes is the end of the first.
  function pointAt(root, offset, atEnd) {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT), seen = 0, last = null;
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      if (seen + n.data.length > offset || (atEnd && seen + n.data.length === offset))
        return { node: n, offset: offset - seen };
      seen += n.data.length;
      last = n;
    }
    return last ? { node: last, offset: last.data.length } : { node: root, offset: root.childNodes.length };
  }
  function rangeOfText(root, from, to) {
    var r = document.createRange(), a = pointAt(root, from), b = pointAt(root, to, true);
    r.setStart(a.node, a.offset);
    r.setEnd(b.node, b.offset);
    return r;
  }

  // Where a text offset of a scan lies: the node and the offset in its data.
  function locate(scan, at, isEnd) {
    var lo = 0, hi = scan.nodes.length - 1, found = -1;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (scan.nodes[mid].start <= at) { found = mid; lo = mid + 1; } else hi = mid - 1;
    }
    if (found < 0) return null;
    var e = scan.nodes[found], rel = at - e.start;
    if (rel > e.data.length) return null;
    if (isEnd && rel === 0 && found > 0) {
      e = scan.nodes[found - 1];
      rel = e.data.length;
    }
    return { entry: e, offset: e.from + rel };
  }
  // The text a stretch of a scan covers is still in its nodes where it was scanned.
  function unchanged(scan, start, end) {
    var lo = 0, hi = scan.nodes.length - 1, i = 0;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (scan.nodes[mid].start <= start) { i = mid; lo = mid + 1; } else hi = mid - 1;
    }
    for (; i < scan.nodes.length && scan.nodes[i].start < end; i++) {
      var e = scan.nodes[i], a = Math.max(start, e.start), b = Math.min(end, e.start + e.data.length);
      if (a >= b) continue;
      var from = e.from + a - e.start, to = e.from + b - e.start;
      if (!e.node.isConnected || e.node.data.slice(from, to) !== e.data.slice(a - e.start, b - e.start))
        return false;
    }
    return true;
  }
  // The engine's link may take a blank that follows the text along: it goes back behind it.
  function trimLink(sel, text) {
    var r = sel.rangeCount > 0 ? sel.getRangeAt(0) : null;
    var a = r ? (isTag(r.commonAncestorContainer, 'A') ? r.commonAncestorContainer
                                                       : linkOf(r.commonAncestorContainer)) : null;
    if (!a && r && r.startContainer.nodeType === 1)
      a = r.startContainer.childNodes[r.startOffset] || null;
    if (!isTag(a, 'A')) return;
    var extra = a.textContent.length - text.length, last = a.lastChild;
    if (extra <= 0 || !last || last.nodeType !== 3 || !/^\s+$/.test(last.data.slice(-extra))) return;
    var tail = last.splitText(last.data.length - extra);
    a.after(tail);
  }
  // The caret back after links went in, never out of its block: where the edits moved it (a
  // kept range follows the splits of its text), else (its text node was taken out, or its data
  // rewritten, as the engine does to the blanks around what it inserts) at its text offset in
  // the block; at the end of a link's text it goes on into the text that follows.
  function restoreCaret(sel, caret) {
    var kept = caret.kept, block = caret.block, node, offset;
    if (kept.endContainer.isConnected && blockOf(kept.endContainer) === block &&
        (!caret.inText || kept.endContainer.nodeType === 3) &&
        offsetIn(block, kept.endContainer, kept.endOffset) === caret.at) {
      node = kept.endContainer;
      offset = kept.endOffset;
    } else if (block.isConnected) {
      var p = pointAt(block, caret.at);
      node = p.node;
      offset = p.node === block ? 0 : p.offset;
    } else {
      return;
    }
    var a = node.nodeType === 3 && offset === node.data.length ? linkOf(node) : null;
    if (a) {
      var walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT), next;
      walker.currentNode = node;
      do next = walker.nextNode(); while (next && a.contains(next));
      if (next) { node = next; offset = 0; }
    }
    var r = document.createRange();
    r.setStart(node, offset);
    r.collapse(true);
    sel.removeAllRanges();
    sel.addRange(r);
  }
  function editableTexts(f) {
    if (!document.body) return;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode())
      if (t.parentElement && t.parentElement.isContentEditable) f(t);
  }
  // Occurrence n (from 0) of a whole word in the editable text, as a range; null when none.
  function wordRange(word, n) {
    if (!document.body || !word) return null;
    var texts = [], seen = 0;
    editableTexts(function (t) { texts.push(t); });
    var re = /[\p{L}\p{M}\p{N}]+(?:['\u2019][\p{L}\p{M}\p{N}]+)*/gu;
    for (var k = 0; k < texts.length; k++) {
      var t = texts[k];
      re.lastIndex = 0;
      var m;
      while ((m = re.exec(t.data)) !== null) {
        if (m[0] !== word || seen++ !== n) continue;
        var r = document.createRange();
        r.setStart(t, m.index);
        r.setEnd(t, m.index + word.length);
        return r;
      }
    }
    return null;
  }
  function selectRange(r) {
    var sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(r);
  }
  function safeUrl(url) {
    return !/^\s*(javascript|vbscript|data):/i.test(String(url));
  }

  // The caret's look-back: the text of its block up to it.
  function caretScan(kind) {
    var c = caretRange();
    if (!c || !c.collapsed) return null;
    var block = blockOf(c.startContainer), r = document.createRange();
    r.setStart(block, 0);
    r.setEnd(c.startContainer, c.startOffset);
    var scan = scanRange(r);
    if (scan.text.length > LOOK_BACK) {
      var p = locate(scan, scan.text.length - LOOK_BACK, false);
      if (p) {
        var s = document.createRange();
        s.setStart(p.entry.node, p.offset);
        s.setEnd(c.startContainer, c.startOffset);
        scan = scanRange(s);
      }
    }
    return keep(scan, contextBefore(c.startContainer), kind);
  }

  // Every paste and every drop of outside data passes here first, whatever brought it (keys,
  // menus, the middle button's primary selection): one whose longest text form is more than the
  // engine pastes quickly, or any of whose forms is past the bound, is held, and the program
  // told its forms' sizes ("pasteHeld"); it answers with editorPasteHeld (put in as lines, or
  // dropped). Pastes of ordinary size, and drags inside the page, stay the engine's.
  var ENGINE_PASTE_CHARS = Number('@ENGINE_PASTE_CHARS@');
  var PASTE_LIMIT_CHARS = Number('@PASTE_LIMIT_CHARS@');
  var held = null, nextHeld = 1, draggingHere = false;
  function editableAt(r) {
    if (!r) return false;
    var el = r.startContainer.nodeType === 1 ? r.startContainer : r.startContainer.parentNode;
    return !!el && el.isContentEditable;
  }
  function holdData(e, data, range, kind) {
    if (!data || !editableAt(range)) return;
    var largest = 0, text = '', html = '';
    Array.prototype.forEach.call(data.types || [], function (type) {
      if (type === 'Files') {
        Array.prototype.forEach.call(data.files || [], function (f) {
          largest = Math.max(largest, f.size);
        });
        return;
      }
      var v = String(data.getData(type) || '');
      largest = Math.max(largest, v.length);
      if (type === 'text/plain') text = v;
      else if (type === 'text/html') html = v;
    });
    if (Math.max(text.length, html.length) <= ENGINE_PASTE_CHARS && largest <= PASTE_LIMIT_CHARS)
      return;
    e.preventDefault();
    e.stopImmediatePropagation();
    held = { id: nextHeld++, text: text, html: html, range: range.cloneRange() };
    orinthe.notify('pasteHeld', { id: held.id, kind: kind, largest: largest,
                                  text: Math.max(text.length, html.length) });
  }
  // The middle button's release pastes the X selection before its task ends.
  var middleUp = false;
  window.addEventListener('mouseup', function (e) {
    if (e.button !== 1) return;
    middleUp = true;
    setTimeout(function () { middleUp = false; }, 0);
  }, true);
  window.addEventListener('paste', function (e) {
    holdData(e, e.clipboardData, caretRange(), middleUp ? 'selection' : 'paste');
  }, true);
  document.addEventListener('dragstart', function () { draggingHere = true; }, true);
  document.addEventListener('dragend', function () { draggingHere = false; }, true);
  window.addEventListener('drop', function (e) {
    if (draggingHere) return;
    holdData(e, e.dataTransfer, document.caretRangeFromPoint(e.clientX, e.clientY), 'drop');
  }, true);
  // A long text put in place of the selection as plain text, straight into the document: the
  // engine's own paste takes minutes to lay it out, and so do many lines broken by BRs in one
  // block, while a block a line costs the engine kilobytes each. Lines go in blocks (DIV) of
  // LINES_A_BLOCK lines broken by BRs. Answers the number of lines, or -1 when the selection is
  // not in editable text.
  function insertLines(text) {
    var LINES_A_BLOCK = 64;
    var sel = window.getSelection(), r = caretRange();
    var host = r && (r.startContainer.nodeType === 1 ? r.startContainer : r.startContainer.parentNode);
    if (!host || !host.isContentEditable) return -1;
    r.deleteContents();
    var frag = document.createDocumentFragment(), lines = text.split(/\r\n|\r|\n/), block = null;
    if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    for (var i = 0; i < lines.length; i++) {
      if (i % LINES_A_BLOCK === 0) block = frag.appendChild(document.createElement('div'));
      else block.appendChild(document.createElement('br'));
      // Blanks in a row stay as they were typed.
      if (lines[i]) block.appendChild(document.createTextNode(lines[i].replace(/  /g, ' \u00A0')));
    }
    // An empty last line keeps its height.
    if (block && !block.lastChild) block.appendChild(document.createElement('br'));
    else if (block && block.lastChild.nodeName === 'BR') block.appendChild(document.createElement('br'));
    var end = frag.lastChild;
    r.insertNode(frag);
    if (end) {
      var c = document.createRange();
      c.selectNodeContents(end);
      c.collapse(false);
      sel.removeAllRanges();
      sel.addRange(c);
      // The caret stays in sight, after the last line.
      end.scrollIntoView({ block: 'nearest' });
    }
    version++;
    return lines.length;
  }
  // The text of an HTML form as lines: a line break for every block and BR.
  function htmlText(html) {
    var doc = new DOMParser().parseFromString(html, 'text/html'), lines = [], line = '';
    function flush() {
      if (line.trim() !== '') lines.push(line.replace(/^ | $/g, ''));
      line = '';
    }
    function walk(node, pre) {
      for (var n = node.firstChild; n; n = n.nextSibling) {
        if (n.nodeType === 3) { line += pre ? n.data : n.data.replace(/\s+/g, ' '); continue; }
        if (n.nodeType !== 1 || /^(SCRIPT|STYLE|TEMPLATE|TITLE)$/.test(n.tagName)) continue;
        if (n.tagName === 'BR') { lines.push(line); line = ''; continue; }
        var block = isBlock(n);
        if (block) flush();
        walk(n, pre || n.tagName === 'PRE');
        if (block) flush();
      }
    }
    if (doc.body) walk(doc.body, false);
    flush();
    return lines.join('\n');
  }

  // What the user's typing leaves to be linked, taken by the program when it hears of the edit:
  // the look-back after a blank (typed) or before a line break (about to be made), and what a
  // paste put in.
  var pending = null;
  document.addEventListener('beforeinput', function (e) {
    if (e.inputType === 'insertParagraph' || e.inputType === 'insertLineBreak')
      pending = caretScan('caret');
  }, true);
  document.addEventListener('paste', function () {
    var c = caretRange();
    pasteStart = c ? offsetIn(document.body, c.startContainer, c.startOffset) : null;
  }, true);
  document.addEventListener('input', function (e) {
    version++;
    if (e.inputType === 'insertText' && /[ \u00A0]$/.test(e.data || '')) {
      pending = caretScan('caret');
    } else if (e.inputType === 'insertFromPaste' && pasteStart !== null) {
      var c = caretRange(), start = pasteStart;
      pasteStart = null;
      var end = c ? offsetIn(document.body, c.endContainer, c.endOffset) : -1;
      if (end > start) {
        var r = rangeOfText(document.body, start, end);
        pending = keep(scanRange(r), contextBefore(r.startContainer), 'paste');
      }
    }
  }, true);

  // A click on a link in editable text places the caret and the engine may send no click for
  // it: the link is followed from the button's release, unless its own click came.
  var lastClicked = null;
  document.addEventListener('click', function (e) { lastClicked = linkOf(e.target); }, true);
  // The editable part a click beside the text belongs to: the body when it is editable, else
  // (a page of notes, each its own editable part) the last part that starts above the click.
  function editableAbove(y) {
    var body = document.body;
    if (body.isContentEditable) return body;
    var parts = body.querySelectorAll('[contenteditable]'), found = null;
    for (var i = 0; i < parts.length; i++) {
      var p = parts[i];
      if (!p.isContentEditable || (p.parentElement && p.parentElement.isContentEditable)) continue;
      if (found && p.getBoundingClientRect().top > y) break;
      found = p;
    }
    return found;
  }
  // A click below the text of a short document lands outside the text: past the body, or on a
  // body that is not editable itself. The caret goes to the end of the text above, so that
  // typing reaches the document.
  document.addEventListener('mousedown', function (e) {
    var body = document.body;
    if (e.button !== 0 || !body ||
        !(e.target === document.documentElement || (e.target === body && !body.isContentEditable)))
      return;
    var region = editableAbove(e.clientY);
    if (!region) return;
    e.preventDefault();
    region.focus();
    function lastOf(node) {
      var c = node.lastChild;
      while (c && c.nodeType === 3 && /^\s*$/.test(c.data)) c = c.previousSibling;
      return c;
    }
    var at = region, end = lastOf(region);
    while (end && end.nodeType === 1 && !/^(BR|IMG|HR|INPUT)$/.test(end.tagName)) {
      at = end;
      end = lastOf(end);
    }
    var r = document.createRange();
    if (end && end.nodeType === 3) r.setStart(end, end.data.length);
    else if (end && isTag(end, 'BR')) r.setStartBefore(end);
    else if (end) r.setStartAfter(end);
    else r.setStart(at, at.childNodes.length);
    r.collapse(true);
    var sel = getSelection();
    sel.removeAllRanges();
    sel.addRange(r);
  }, true);
  function linkAtPoint(e) {
    var a = e.target && e.target.nodeType === 1 && isTag(e.target, 'A') ? e.target : linkOf(e.target);
    if (!a && document.caretRangeFromPoint) {
      var r = document.caretRangeFromPoint(e.clientX, e.clientY);
      a = r ? linkOf(r.startContainer) : null;
    }
    if (!a || !a.hasAttribute('href')) return null;
    var rects = a.getClientRects();
    for (var i = 0; i < rects.length; i++) {
      var b = rects[i];
      if (e.clientX >= b.left && e.clientX <= b.right && e.clientY >= b.top && e.clientY <= b.bottom)
        return a;
    }
    return null;
  }
  document.addEventListener('mouseup', function (e) {
    if (e.button !== 0 || e.shiftKey || e.ctrlKey || e.altKey) return;
    var sel = window.getSelection();
    if (sel && !sel.isCollapsed) return;
    var a = linkAtPoint(e);
    if (!a || !a.isContentEditable) return;
    lastClicked = null;
    setTimeout(function () { if (lastClicked !== a && a.isConnected) a.click(); }, 0);
  }, true);

  // The reading position over a resize: the word at (5, 5) is noted as the page scrolls, and
  // after a resize its line goes back to the top. The scroll that puts it there notes nothing,
  // so that resizing back and forth does not creep.
  var topWord = null, viewWidth = window.innerWidth, viewHeight = window.innerHeight;
  var restoredAt = null;
  function wordAtTop() {
    var r = document.caretRangeFromPoint ? document.caretRangeFromPoint(5, 5) : null;
    if (!r || !document.body || !document.body.contains(r.startContainer)) return null;
    var n = r.startContainer, offset = r.startOffset;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    if (n.nodeType !== 3) {
      var child = n.childNodes[offset] || afterSubtree(n);
      if (!child) return null;
      offset = 0;
      walker.currentNode = child;
      n = child.nodeType === 3 ? child : walker.nextNode();
    } else {
      walker.currentNode = n;
    }
    for (; n; n = walker.nextNode(), offset = 0) {
      var m = /\S/.exec(n.data.slice(offset));
      if (m) return { node: n, offset: offset + m.index };
    }
    return null;
  }
  function restoreTopWord() {
    if (!topWord || !topWord.node.isConnected) return;
    var n = topWord.node, at = Math.min(topWord.offset, n.data.length);
    var r = document.createRange();
    r.setStart(n, at);
    r.setEnd(n, Math.min(at + 1, n.data.length));
    var box = r.getBoundingClientRect();
    window.scrollBy(0, box.top);
    restoredAt = window.scrollY;
  }
  function viewChanged() {
    if (window.innerWidth !== viewWidth || window.innerHeight !== viewHeight) {
      viewWidth = window.innerWidth;
      viewHeight = window.innerHeight;
      restoreTopWord();
      return;
    }
    if (restoredAt !== null && window.scrollY === restoredAt) return;
    restoredAt = null;
    topWord = wordAtTop();
  }
  window.addEventListener('scroll', viewChanged);
  window.addEventListener('resize', viewChanged);
  window.addEventListener('load', viewChanged);

  orinthe.extend({
    // The word the page keeps at the top over a resize, as its text from there (for tests).
    editorTopWord: function () {
      return topWord && topWord.node.isConnected ? topWord.node.data.slice(topWord.offset) : null;
    },
    // The document's information set in place, so that the edits and their undo stay: pairs of
    // META name and value; every element of a name takes its value, a name without one gets a
    // new element at the end of the head.
    editorSetDocumentInfo: function () {
      var head = document.head, metas = document.getElementsByTagName('meta');
      for (var i = 0; i + 1 < arguments.length; i += 2) {
        var name = String(arguments[i]), value = String(arguments[i + 1]), found = false;
        for (var k = 0; k < metas.length; k++) {
          if (String(metas[k].getAttribute('name') || '').toLowerCase() !== name) continue;
          metas[k].setAttribute('content', value);
          found = true;
        }
        if (found || !head) continue;
        var meta = document.createElement('meta');
        meta.setAttribute('name', name);
        meta.setAttribute('content', value);
        head.appendChild(meta);
      }
      return true;
    },
    // The scan the user's last edit left to be linked, once; null when there is none.
    editorTakeScan: function () {
      var p = pending;
      pending = null;
      return p;
    },
    // The scan of the selection, or of the whole body when the selection holds no text.
    editorScanSelection: function () {
      var c = caretRange(), r = document.createRange();
      if (c && !c.collapsed && c.toString().trim() !== '') r = c.cloneRange();
      else r.selectNodeContents(document.body);
      return keep(scanRange(r), contextBefore(r.startContainer), 'selection');
    },
    // Puts links into the text of a scan, the last first: "wrap" makes a verse link of the
    // text, "href" renews the address of the verse link that holds it, "strongs" puts the
    // Strong's anchor's HTML in place of the tag. Each goes in as one step of the editor's undo,
    // or, with fast, straight into the text nodes. The caret stays where it was in its text.
    // Answers how many went in.
    editorApplyLinks: function (scanId, links, fast) {
      var scan = scans[scanId];
      if (!scan || !document.body) return 0;
      var sel = window.getSelection(), c = caretRange(), caret = null;
      if (c) {
        var block = blockOf(c.endContainer);
        caret = { kept: c.cloneRange(), block: block, inText: c.endContainer.nodeType === 3,
                  at: offsetIn(block, c.endContainer, c.endOffset) };
      }
      var done = 0, pending = [];
      // The editor's own commands may write a blank as a no-break space, and split or replace
      // text nodes: their links are placed by the text of the scan's root, which they keep.
      var rootText = scan.root.isConnected ? scan.root.textContent.replace(/\u00A0/g, ' ') : null;
      function rootOffset(at, isEnd) {
        var p = locate(scan, at, isEnd);
        return p ? p.entry.at + (p.offset - p.entry.from) : -1;
      }
      for (var i = links.length - 1; i >= 0; i--) {
        var l = links[i];
        if (l.kind === 'href' || (fast && l.kind === 'wrap')) {
          if (!unchanged(scan, l.start, l.end)) continue;
          var a = locate(scan, l.start, false), b = locate(scan, l.end, true);
          if (!a || !b) continue;
          if (l.kind === 'href') {
            var link = linkOf(a.entry.node);
            if (link && safeUrl(l.url)) { link.setAttribute('href', l.url); done++; }
            continue;
          }
          if (a.entry === b.entry) {
            pending.push({ entry: a.entry, from: a.offset, to: b.offset, url: l.url });
            continue;
          }
          // A reference over several text nodes goes in the engine's way.
        }
        var rs = rootOffset(l.start, false), re = rootOffset(l.end, true);
        if (rootText === null || rs < 0 || re <= rs ||
            rootText.slice(rs, re) !== scan.text.slice(l.start, l.end))
          continue;
        var pa = pointAt(scan.root, rs, false), pb = pointAt(scan.root, re, true);
        var r = document.createRange();
        r.setStart(pa.node, pa.offset);
        r.setEnd(pb.node, pb.offset);
        sel.removeAllRanges();
        sel.addRange(r);
        var ok = false;
        if (l.kind === 'wrap' && safeUrl(l.url)) {
          ok = document.execCommand('createLink', false, l.url);
          if (ok) trimLink(sel, scan.text.slice(l.start, l.end));
        } else if (l.kind === 'strongs') {
          ok = document.execCommand('insertHTML', false, l.html);
        }
        if (ok) done++;
      }
      // The fast way: each text node is rebuilt once, with all of its links.
      var byNode = new Map();
      pending.forEach(function (p) {
        if (!byNode.has(p.entry.node)) byNode.set(p.entry.node, []);
        byNode.get(p.entry.node).push(p);
      });
      byNode.forEach(function (list, node) {
        list.sort(function (x, y) { return x.from - y.from; });
        var data = node.data, at = 0, frag = document.createDocumentFragment();
        list.forEach(function (p) {
          if (p.from < at || !safeUrl(p.url)) return;
          if (p.from > at) frag.appendChild(document.createTextNode(data.slice(at, p.from)));
          var el = document.createElement('a');
          el.setAttribute('href', p.url);
          el.appendChild(document.createTextNode(data.slice(p.from, p.to)));
          frag.appendChild(el);
          at = p.to;
          done++;
        });
        if (at < data.length) frag.appendChild(document.createTextNode(data.slice(at)));
        node.replaceWith(frag);
      });
      if (pending.length > 0) version++;
      if (caret && sel) restoreCaret(sel, caret);
      delete scans[scanId];
      return done;
    },
    // The paste held last, when it is the one of that number: put in as lines (their number,
    // as insertLines answers), or dropped (0). -1 when it is gone or no longer editable.
    editorPasteHeld: function (id, insert) {
      var h = held;
      if (!h || h.id !== id) return -1;
      held = null;
      if (!insert) return 0;
      if (!h.range.startContainer.isConnected || !editableAt(h.range)) return -1;
      var sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(h.range);
      return insertLines(h.text !== '' ? h.text : htmlText(h.html));
    },
    // The table row that holds the selection is removed; true when there was one.
    editorDeleteTableRow: function () {
      var c = caretRange();
      for (var e = c ? c.startContainer : null; e && e !== document.body; e = e.parentNode)
        if (isTag(e, 'TR')) { e.remove(); version++; return true; }
      return false;
    },
    editorCaretEditable: function () { return editableAt(caretRange()); },
    editorInTableRow: function () {
      var c = caretRange();
      for (var e = c ? c.startContainer : null; e && e !== document.body; e = e.parentNode)
        if (isTag(e, 'TR')) return true;
      return false;
    },
    // The text the user may edit, one text node a line, for the spelling check (a note's title
    // and its Delete link are the program's).
    editorText: function () {
      var out = [];
      editableTexts(function (t) { out.push(t.data); });
      return out.join('\n');
    },
    // Replaces the n-th occurrence (from 0) of a word among the body's words (runs of letters,
    // marks and digits, an apostrophe between two of them included), as an edit of the user's.
    // Selects occurrence n (from 0) of the word in the editable text and shows it.
    editorSelectWord: function (word, n) {
      var r = wordRange(word, n);
      if (!r) return false;
      selectRange(r);
      var box = r.getBoundingClientRect();
      if (box.top < 0 || box.bottom > window.innerHeight)
        window.scrollBy(0, box.top - window.innerHeight / 3);
      return true;
    },
    editorReplaceWord: function (word, n, replacement) {
      var r = wordRange(word, n);
      if (!r) return false;
      selectRange(r);
      return document.execCommand('insertText', false, replacement);
    },
  });
})();
