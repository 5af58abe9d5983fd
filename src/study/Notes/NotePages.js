// The note operations of a note page, a module of the browser bridge (NoteEditors.h lists the
// calls and what they answer). Keys are unsigned decimal texts. The page reads no note layout of
// its own: its notes are those the note editor names from the file (noteFound, noteAdopt, as the
// one reader of the layout finds them) and those it makes itself (noteShow). Everything else in
// the page is no note: never shaded, removed or typed into.
(function () {
  'use strict';
  var orinthe = window.__orinthe;
  if (!orinthe || !orinthe.extend) return;

  var MAX_KEY = 4294967295;
  function keyOf(text) {
    text = String(text === undefined || text === null ? '' : text);
    if (!/^(0|[1-9][0-9]{0,9})$/.test(text)) return null;
    var n = Number(text);
    return n <= MAX_KEY ? n : null;
  }
  function isTag(el, tag) { return !!el && el.nodeType === 1 && el.tagName === tag; }

  // The anchors of the notes the page knows, each with its key and layout ("note": the first
  // child of a note division; "body": the earlier layout's anchor, title and text in the body).
  var known = new Map();
  function learn(anchor, key, layout) {
    if (anchor) known.set(anchor, { key: key, layout: layout });
  }
  function noteOf(a, info) {
    var body = document.body;
    var start = info.layout === 'note' ? a.parentElement : a;
    if (!start || start.parentElement !== body) return null;
    var title = a.nextElementSibling, text = title ? title.nextElementSibling : null;
    if (info.layout === 'body' &&
        !((isTag(title, 'DIV') || isTag(title, 'TABLE')) && isTag(text, 'DIV')))
      return null;
    if (!isTag(text, 'DIV')) text = null;
    return { key: info.key, anchor: a, start: start, layout: info.layout, title: title, text: text };
  }
  // The known notes in document order: key, anchor, the element the note starts with, title and
  // text (null when the note has no text division).
  function notes() {
    var out = [];
    if (!document.body) return out;
    var anchors = document.body.getElementsByTagName('a');
    for (var i = 0; i < anchors.length; i++) {
      var info = known.get(anchors[i]);
      var n = info ? noteOf(anchors[i], info) : null;
      if (n) out.push(n);
    }
    return out;
  }
  function findNote(key) {
    var all = notes();
    for (var i = 0; i < all.length; i++) if (all[i].key === key) return all[i];
    return null;
  }
  // A text without letters can still hold what the user put there: pictures, tables, rules.
  function isEmpty(text) {
    if (!text) return true;
    if ((text.textContent || '').trim() !== '') return false;
    return !text.querySelector('img,table,hr,object,embed,video,audio,svg,canvas');
  }
  function shade(note, on) {
    var title = note.title;
    if (!title || !title.style) return;
    title.style.backgroundColor = on ? 'black' : '';
    if (!title.getAttribute('style')) title.removeAttribute('style');
  }
  function noteElements(n) {
    return n.layout === 'note' ? [n.start] : [n.anchor, n.title, n.text].filter(Boolean);
  }
  function removeNote(n) {
    noteElements(n).forEach(function (el) { el.remove(); });
    known.delete(n.anchor);
  }
  function noteHtml(n) {
    return noteElements(n).map(function (el) { return el.outerHTML; }).join('');
  }
  // What the user can type into is the text of a note; anything else the file holds editable
  // (the text of what is no note) is not, so nothing typed is left unsaved.
  function lockOthers() {
    if (!document.body) return;
    var texts = new Set(notes().map(function (n) { return n.text; }).filter(Boolean));
    document.body.querySelectorAll('[contenteditable]').forEach(function (el) {
      for (var up = el; up && up !== document.body; up = up.parentElement)
        if (texts.has(up)) return;
      el.setAttribute('contenteditable', 'false');
    });
  }

  // The keys of the notes typed into or deleted since they were last saved: a save changes in
  // the file only these.
  var changed = {};
  function noteKeyOf(node) {
    var top = node && node.nodeType === 1 ? node : node && node.parentElement;
    while (top && top.parentElement !== document.body) top = top.parentElement;
    if (!top) return null;
    var all = notes();
    for (var i = 0; i < all.length; i++) {
      var n = all[i];
      if (n.start === top || n.title === top || n.text === top) return n.key;
    }
    return null;
  }
  document.addEventListener('input', function (e) {
    var key = noteKeyOf(e.target);
    if (key !== null) changed[key] = true;
  }, true);
  function keySet(text) {
    var set = {};
    String(text || '').split(',').forEach(function (k) {
      var key = keyOf(k);
      if (key !== null) set[key] = true;
    });
    return set;
  }
  // The body's anchors whose id or name is the key text, in document order.
  function anchorsNamed(keyText) {
    var out = [];
    var anchors = document.body ? document.body.getElementsByTagName('a') : [];
    for (var i = 0; i < anchors.length; i++) {
      var a = anchors[i];
      if (a.getAttribute('id') === keyText || a.getAttribute('name') === keyText) out.push(a);
    }
    return out;
  }
  // A note's HTML as the file holds it, made into nodes: all of them, its anchor and its text.
  function parseNote(key, layout, html) {
    var t = document.createElement('template');
    t.innerHTML = String(html);
    var first = t.content.firstElementChild;
    var anchor = layout === 'note' ? first && first.firstElementChild : first;
    if (!isTag(anchor, 'A')) return null;
    var title = anchor.nextElementSibling, text = title ? title.nextElementSibling : null;
    return { key: key, layout: layout, nodes: Array.prototype.slice.call(t.content.childNodes),
             anchor: anchor, text: isTag(text, 'DIV') ? text : null };
  }

  function newNote(key, html) {
    var t = document.createElement('template');
    t.innerHTML = html;
    var div = t.content.firstElementChild;
    if (div) learn(div.firstElementChild, key, 'note');
    return div;
  }

  // For note key: removes it when keep is false or its text is empty, else takes its shading
  // away; answers the number of notes removed.
  function commitNote(keyText, keep) {
    var key = keyOf(keyText), removed = 0;
    if (key === null) return 0;
    var all = notes().filter(function (n) { return n.key === key; }).reverse();
    if (!keep) changed[key] = true;
    all.forEach(function (n) {
      if (!n.text) return;
      if (keep && !isEmpty(n.text)) {
        shade(n, false);
        return;
      }
      removeNote(n);
      removed++;
    });
    return removed;
  }

  orinthe.extend({
    noteFound: function (list) {
      list = list || [];
      for (var i = 0; i + 2 < list.length; i += 3) {
        var key = keyOf(list[i]), layout = list[i + 1], index = Number(list[i + 2]);
        if (key === null) continue;
        var a = anchorsNamed(String(key))[index];
        if (!a) continue;
        learn(a, key, layout);
        if (!noteOf(a, known.get(a))) known.delete(a);
      }
      lockOthers();
      return true;
    },
    noteShow: function (keyText, html) {
      var key = keyOf(keyText);
      if (key === null || !document.body) return false;
      var note = findNote(key), created = false;
      if (!note) {
        // A "note" division that lost its anchor (a hand-edited file) is shown as it is.
        var lost = document.getElementById('note' + key);
        if (lost && lost.parentElement === document.body) {
          lost.scrollIntoView(true);
          return false;
        }
        var div = newNote(key, html);
        if (!div) return false;
        var all = notes(), before = null;
        for (var i = 0; i < all.length && !before; i++) if (all[i].key > key) before = all[i].start;
        document.body.insertBefore(div, before);
        created = true;
        note = findNote(key);
        if (!note) return created;
      }
      note.start.scrollIntoView(true);
      shade(note, true);
      return created;
    },
    noteCommit: commitNote,
    // The save's call, just before the page hands its document over: commits the current note
    // and every changed one (as noteCommit keeping them), then answers key and HTML of each
    // changed note, the HTML empty for one that is gone, as "3=<html, URI-encoded>&17=".
    noteSave: function (currentText) {
      Object.keys(changed).forEach(function (k) { commitNote(k, true); });
      commitNote(currentText, true);
      return Object.keys(changed).map(function (k) {
        var key = keyOf(k);
        var html = notes().filter(function (n) { return n.key === key; }).map(noteHtml).join('');
        return k + '=' + encodeURIComponent(html);
      }).join('&');
    },
    // After the file was written (by this pane or another on the same file): every note not
    // changed here since, nor among the saved keys of this pane, becomes the file's. The file's
    // notes come as the reader cut them: key, layout, count and HTML of each, in file order.
    noteAdopt: function (fileNotes, savedText, currentText) {
      if (!document.body) return false;
      var saved = keySet(savedText), current = keyOf(currentText);
      Object.keys(saved).forEach(function (k) { delete changed[k]; });
      var mine = function (key) { return saved[key] || changed[key]; };
      var theirs = [], byKey = {};
      fileNotes = fileNotes || [];
      for (var i = 0; i + 3 < fileNotes.length; i += 4) {
        var key = keyOf(fileNotes[i]);
        var parsed = key === null ? null : parseNote(key, fileNotes[i + 1], fileNotes[i + 3]);
        if (parsed) theirs.push(parsed);
      }
      theirs.forEach(function (n) { (byKey[n.key] = byKey[n.key] || []).push(n); });
      var same = {};
      notes().forEach(function (n) {
        if (mine(n.key)) return;
        var t = byKey[n.key];
        if (t && t.length === 1 && n.text && t[0].text && n.text.innerHTML === t[0].text.innerHTML) {
          same[n.key] = true;
          return;
        }
        // The note just opened here and still empty stays until it is committed.
        if (!t && n.key === current && isEmpty(n.text)) return;
        removeNote(n);
      });
      var own = notes(), j = 0;
      theirs.forEach(function (n) {
        if (mine(n.key) || same[n.key]) return;
        while (j < own.length && own[j].key < n.key) j++;
        var before = j < own.length ? own[j].start : null;
        n.nodes.forEach(function (node) {
          var copy = document.importNode(node, true);
          document.body.insertBefore(copy, before);
          if (node === n.anchor) learn(copy, n.key, n.layout);
          else if (n.layout === 'note' && node.nodeType === 1 && node.firstElementChild === n.anchor)
            learn(copy.firstElementChild, n.key, n.layout);
        });
      });
      var shown = current === null ? null : findNote(current);
      if (shown) shade(shown, true);
      lockOthers();
      return true;
    },
    noteHasNote: function (keyText) {
      var key = keyOf(keyText), note = key === null ? null : findNote(key);
      return !!note && !isEmpty(note.text);
    },
  });

  // The note whose own elements hold a clicked link: its "note" division, or the title of an
  // earlier-layout note.
  orinthe.addLinkContext(function (a) {
    var top = a;
    while (top && top.parentElement !== document.body) top = top.parentElement;
    if (!top) return {};
    var all = notes();
    for (var i = 0; i < all.length; i++) {
      var n = all[i];
      if ((n.layout === 'note' && n.start === top) || (n.layout === 'body' && n.title === top))
        return { noteKey: String(n.key) };
    }
    return {};
  });
})();
