// Starts the atlas movie (the address in the "data-movie" attribute of #movie) in the movie
// player, or says why it cannot.
(function () {
  "use strict";
  function say(text) {
    const note = document.getElementById("noplayer");
    if (!note) return;
    note.textContent = text;
    note.hidden = false;
  }
  function start() {
    const holder = document.getElementById("movie");
    if (!holder) return;
    const ruffle = window.RufflePlayer && window.RufflePlayer.newest && window.RufflePlayer.newest();
    if (!ruffle) {
      say("The map cannot be shown: the movie player is not installed.");
      return;
    }
    const player = ruffle.createPlayer();
    player.id = "player";
    player.style.width = "100%";
    player.style.height = "100%";
    holder.appendChild(player);
    const api = typeof player.ruffle === "function" ? player.ruffle() : player;
    Promise.resolve(api.load({ url: holder.dataset.movie, allowScriptAccess: true }))
      .catch(function (e) {
        say("The map cannot be shown: " + (e && e.message ? e.message : e));
      });
  }
  if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", start);
  else
    start();
})();
