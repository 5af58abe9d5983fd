// The note operations of a note page, a module of the browser bridge (NoteEditors.h lists the
// calls and what they answer). Keys are unsigned decimal texts. A note is found only by its own
// anchor: the first element of a "note" division that is a child of the body, or, in the
// earlier layout, an anchor that is itself a child of the body, followed by its title (a TABLE
// or DIV) and its text DIV. Anchors inside note texts never count.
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
  function anchorKey(a) {
    var k = keyOf(a.getAttribute('id'));
    return k !== null ? k : keyOf(a.getAttribute('name'));
  }

  // The notes of a body in document order: key, anchor, the element the note starts with,
  // title and text (null when an earlier-layout note is incomplete).
  function notes(body) {
    var out = [];
    body = body || document.body;
    if (!body) return out;
    for (var el = body.firstElementChild; el; el = el.nextElementSibling) {
      var a = null, layout = '';
      if (isTag(el, 'DIV') && el.classList.contains('note') && isTag(el.firstElementChild, 'A')) {
        a = el.firstElementChild;
        layout = 'note';
      } else if (isTag(el, 'A')) {
        a = el;
        layout = 'body';
      }
      var key = a ? anchorKey(a) : null;
      if (key === null) continue;
      var title = a.nextElementSibling, text = title ? title.nextElementSibling : null;
      if (layout === 'body' &&
          !((isTag(title, 'DIV') || isTag(title, 'TABLE')) && isTag(text, 'DIV'))) {
        title = null;
        text = null;
      }
      out.push({ key: key, anchor: a, start: el, layout: layout, title: title, text: text });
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
    var title = note.title || note.anchor.nextElementSibling;
    if (!title || !title.style) return;
    title.style.backgroundColor = on ? 'black' : '';
    if (!title.getAttribute('style')) title.removeAttribute('style');
  }
  function noteElements(n) {
    return n.layout === 'note' ? [n.start] : [n.anchor, n.title, n.text].filter(Boolean);
  }
  function removeNote(n) {
    noteElements(n).forEach(function (el) { el.remove(); });
  }

  // The keys of the notes typed into or deleted since they were last saved: a save takes from
  // the file every other note, which another pane on the same file may have changed.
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

  function newNote(html) {
    var t = document.createElement('template');
    t.innerHTML = html;
    return t.content.firstElementChild;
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
      if (n.layout === 'note') {
        n.start.remove();
      } else {
        n.text.remove();
        n.title.remove();
        n.anchor.remove();
      }
      removed++;
    });
    return removed;
  }

  orinthe.extend({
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
        var div = newNote(html);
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
    // (as noteCommit keeping it) and answers the keys of the notes changed since they were last
    // saved, as "3,17".
    noteSave: function (currentText) {
      commitNote(currentText, true);
      return Object.keys(changed).join(',');
    },
    // After the file was written (by this pane or another on the same file): every note not
    // changed here since, nor among the saved keys of this pane, becomes the file's. The file's
    // notes come cut from it, the HTML of each note in file order.
    noteAdopt: function (fileNotes, savedText, currentText) {
      if (!document.body) return false;
      var saved = keySet(savedText), current = keyOf(currentText);
      Object.keys(saved).forEach(function (k) { delete changed[k]; });
      var mine = function (key) { return saved[key] || changed[key]; };
      var theirs = [], byKey = {};
      (fileNotes || []).forEach(function (html) {
        var t = document.createElement('template');
        t.innerHTML = String(html);
        theirs = theirs.concat(notes(t.content).slice(0, 1));
      });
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
        noteElements(n).forEach(function (el) {
          document.body.insertBefore(document.importNode(el, true), before);
        });
      });
      var shown = current === null ? null : findNote(current);
      if (shown) shade(shown, true);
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
