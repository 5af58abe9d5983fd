// The style fix-ups of a book page, a module of the browser bridge: fixUpStyles(fix) goes over
// the page's CSS object model once it has loaded. fix carries the palette's base and text colours
// and the names of the language and transliteration classes that take the Gentium font. Returns
// the number of rules changed; a rule that already says what the fix-up would is left alone, so
// that the page is not styled again for nothing.
(function () {
  'use strict';
  var orinthe = window.__orinthe;
  if (!orinthe || !orinthe.extend) return;
  var WHITE = ['white', '#ffffff', 'rgb(255, 255, 255)'];
  var BLACK = ['black', '#000000', 'rgb(0, 0, 0)'];
  var FONT = '"Gentium"';
  function value(style, name) { return String(style.getPropertyValue(name)).trim().toLowerCase(); }
  // The selector's pieces at blanks and commas, in order, up to the first empty one: the first
  // language or transliteration piece that the font table names.
  function takesFont(fix, selector) {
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
  function fixUpStyles(fix) {
    var base = String(fix.base).toLowerCase(), text = String(fix.text).toLowerCase();
    var changed = 0;
    function walk(rules) {
      for (var i = 0; i < rules.length; i++) {
        var r = rules[i];
        if (!r.style) {
          if (r.cssRules) walk(r.cssRules);
          continue;
        }
        var hit = false;
        var background = value(r.style, 'background-color');
        if (WHITE.indexOf(background) >= 0 && WHITE.indexOf(base) < 0) {
          r.style.setProperty('background-color', fix.base);
          hit = true;
        }
        if (BLACK.indexOf(value(r.style, 'color')) >= 0 && BLACK.indexOf(text) < 0) {
          r.style.setProperty('color', fix.text);
          hit = true;
        }
        if (takesFont(fix, r.selectorText) &&
            (r.style.getPropertyValue('font-family') !== FONT ||
             r.style.getPropertyPriority('font-family') !== 'important')) {
          r.style.setProperty('font-family', FONT, 'important');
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
  }
  orinthe.extend({ fixUpStyles: fixUpStyles });
})();
