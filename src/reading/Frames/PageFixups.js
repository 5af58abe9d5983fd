// The style fix-ups of a book page, run in the bridge's world over the page's CSS object model
// once it has loaded. ORINTHE_FIXUP carries the palette's base and text colours and the names of
// the language and transliteration classes that take the Gentium font. Returns the number of
// rules changed.
/* global ORINTHE_FIXUP */
(function (fix) {
  'use strict';
  var WHITE = ['white', '#ffffff', 'rgb(255, 255, 255)'];
  var BLACK = ['black', '#000000', 'rgb(0, 0, 0)'];
  function value(style, name) { return String(style.getPropertyValue(name)).trim().toLowerCase(); }
  // The selector's pieces at blanks and commas, in order, up to the first empty one: the first
  // language or transliteration piece that the font table names.
  function takesFont(selector) {
    var pieces = String(selector).split(/[ ,]/);
    for (var i = 0; i < pieces.length; i++) {
      var p = pieces[i].toLowerCase();
      if (p === '') return false;
      if ((p.indexOf('span.lang-') === 0 || p.indexOf('span.trans-') === 0) &&
          fix.fonts.indexOf(p.substring(5)) >= 0)
        return true;
    }
    return false;
  }
  var changed = 0;
  function walk(rules) {
    for (var i = 0; i < rules.length; i++) {
      var r = rules[i];
      if (!r.style) {
        if (r.cssRules) walk(r.cssRules);
        continue;
      }
      var hit = false;
      if (WHITE.indexOf(value(r.style, 'background-color')) >= 0) {
        r.style.setProperty('background-color', fix.base);
        hit = true;
      }
      if (BLACK.indexOf(value(r.style, 'color')) >= 0) {
        r.style.setProperty('color', fix.text);
        hit = true;
      }
      if (takesFont(r.selectorText)) {
        r.style.setProperty('font-family', '"Gentium"', 'important');
        hit = true;
      }
      if (hit) changed++;
    }
  }
  for (var s = 0; s < document.styleSheets.length; s++) {
    var rules = null;
    try { rules = document.styleSheets[s].cssRules; } catch (e) { rules = null; }
    if (rules) walk(rules);
  }
  return changed;
})(ORINTHE_FIXUP);
