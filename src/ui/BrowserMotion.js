// Content pages hold still: a page a user reads costs nothing while nobody touches it. CSS
// animations end at once in their end state and transitions jump (a style sheet of the program's
// own, adopted by the document before its first style: no page markup, never saved with it, and
// its first cascade layer, whose !important rules win over the page's); an animation or
// transition the sheet cannot reach (an inline !important one, a pseudo-element's) is stopped
// as it starts; marquees stand at their start and SVG animations at their first frame once the
// document is parsed. It runs at document creation in an isolated world, in every frame of a
// content page.
(function () {
  'use strict';
  // Elements only: a rule for ::before and ::after would have the engine work out both for every
  // element of every page; theirs are stopped as they start, below.
  var sheet = new CSSStyleSheet();
  sheet.replaceSync(
    '@layer orinthe-still { * {' +
    ' animation-duration: 0s !important; animation-delay: 0s !important;' +
    ' animation-iteration-count: 1 !important;' +
    ' transition-duration: 0s !important; transition-delay: 0s !important; } }');
  document.adoptedStyleSheets = [sheet].concat(document.adoptedStyleSheets);

  // Ends what moves all the same: a finite animation at its end, an endless one at its start.
  function still(a) {
    if (a.playState !== 'running') return;
    if (isFinite(a.effect.getComputedTiming().endTime)) {
      a.finish();
    } else {
      a.pause();
      a.currentTime = 0;
    }
  }
  function started(event) {
    var target = event.target;
    if (!(target instanceof Element)) return;
    if (!event.pseudoElement) {
      target.getAnimations().forEach(still);
      return;
    }
    document.getAnimations().forEach(function (a) {
      if (a.effect && a.effect.target === target && a.effect.pseudoElement === event.pseudoElement)
        still(a);
    });
  }
  document.addEventListener('animationstart', started, true);
  document.addEventListener('transitionrun', started, true);

  // SVG animations start with their document's load; paused before, they never move.
  function pauseSvg() {
    Array.prototype.forEach.call(document.querySelectorAll('svg'), function (svg) {
      if (svg.pauseAnimations && !svg.animationsPaused()) svg.pauseAnimations();
    });
  }
  // A marquee moves from the first frame after it came into the document; a fresh one in its
  // place, stopped before that frame, holds its content where the box lays it.
  function stopMarquees() {
    Array.prototype.forEach.call(document.querySelectorAll('marquee'), function (m) {
      var fresh = m.cloneNode(false);
      while (m.firstChild) fresh.appendChild(m.firstChild);
      m.parentNode.replaceChild(fresh, m);
      fresh.stop();
    });
  }
  function parsed() {
    stopMarquees();
    pauseSvg();
  }
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', parsed);
  else
    parsed();
  window.addEventListener('load', pauseSvg);
})();
