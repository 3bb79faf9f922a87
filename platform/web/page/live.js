'use strict';
// Live runs, when dusklin-server serves the page. Go live sends this run's key log to the server,
// the log so far and then each key record as it is pressed; /watch/ID watches a live run, caught
// up by the viewer's replay without painting and then following each key as it comes; Watch lists
// the games being played now. Loaded after page.js and scores.js, before the game starts.
(() => {
  const socketBase = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host;
  const watched = location.pathname.match(/^\/watch\/(\d{1,18})$/);
  const ctrlMarker = 17;
  // For the page's tests: the spectator's socket, to be dropped as a network drops it.
  const live = {socket: null, keys: 0};
  window.dusklinLive = live;

  function statusBar() {
    let badge = document.getElementById('live');
    if (!badge) {
      badge = document.createElement('span');
      badge.id = 'live';
      badge.style.marginRight = '1ch';
      badge.style.flexShrink = '0';
      badge.append(Object.assign(document.createElement('strong'), {id: 'live-mark'}),
                   Object.assign(document.createElement('span'), {id: 'live-watchers'}));
      line.before(badge);
    }
    return badge;
  }

  function showLive(mark, watchers) {
    statusBar();
    document.getElementById('live-mark').textContent = mark;
    document.getElementById('live-watchers').textContent =
        watchers === undefined ? '' : ` ${watchers} watching`;
  }

  // An ended live run, proven and entered on the board as a submitted run is.
  function offerSubmit(id) {
    const page = window.serverPage;
    const p = page.openPanel('The live run has ended');
    const send = page.element('button', 'Submit to the scoreboard', {id: 'live-submit'});
    const result = page.element('p', '', {id: 'live-result'});
    p.append(page.element('p', 'Its log stays on the server.'), send, result);
    send.addEventListener('click', async () => {
      result.textContent = 'The server is replaying the run…';
      try {
        const answer = await page.api(`/api/live/${id}/submit`, {method: 'POST'});
        if (answer.ok && answer.body.status === 'verified') {
          result.textContent = `Verified (entry ${answer.body.id}): ${page.describe(answer.body)}.`;
        } else {
          result.textContent = answer.ok ? `Stored as entry ${answer.body.id}.` : 'Refused: ' + answer.body.error;
        }
      } catch (e) {
        result.textContent = 'The server did not answer.';
      }
    });
  }

  // ---- the spectator ----

  function spectate(id) {
    const records = [];  // [vk, ctrl] of every key so far
    let header = null, hello = null, ended = false;
    let written = false;  // the log so far is in the file system for the viewer
    let inViewer = 0;     // keys the viewer has
    let ready = false, waiting = false, preRunDone = false;

    // Spectators watch: no key of theirs reaches the game or the viewer.
    for (const type of ['keydown', 'keyup', 'keypress'])
      window.addEventListener(type, event => event.stopImmediatePropagation(), true);

    start.args.length = 0;
    start.args.push('--link', '--log', replayPath);

    function logBytes() {
      const bytes = [...header];
      for (const [vk, ctrl] of records) {
        if (ctrl) bytes.push(ctrlMarker);
        bytes.push(vk);
      }
      return Uint8Array.from(bytes);
    }

    // The game starts once the keys so far are there, as a link's replay, at its last key.
    function writeLog() {
      const bytes = logBytes();
      FS.writeFile(replayPath, bytes);
      start.replay = {bytes, name: null, at: records.length};
      inViewer = records.length;
      written = true;
    }

    function caughtUp() {
      if (written || !hello || !header || records.length < hello.keys) return;
      if (!preRunDone) return;  // the game's start writes it
      writeLog();
      if (waiting) removeRunDependency('live');
      waiting = false;
    }

    Module.preRun.push(() => {
      preRunDone = true;
      if (hello && header && records.length >= hello.keys) {
        writeLog();
      } else {
        addRunDependency('live');
        waiting = true;
      }
    });

    const opened = Module.viewerOpened;
    Module.viewerOpened = () => {
      opened();
      // After the page's viewer has opened at the last key.
      setTimeout(() => {
        ready = true;
        say(`Watching ${hello.name}'s game live.`);
        follow();
      }, 0);
    };

    // New keys go to the viewer; the game shows the last, the ones before replayed unpainted.
    function follow() {
      if (!ready || inViewer === records.length) return;
      let length = viewer.length;
      for (; inViewer < records.length; inViewer++)
        length = Module._dusklin_viewer_append(records[inViewer][0], records[inViewer][1]);
      viewer.length = length;
      seekBar.max = String(length);
      seekTo(length);
    }

    function received(bytes, gotHeader) {
      if (!gotHeader) {
        header = header || bytes;
        caughtUp();
        return;
      }
      const first = (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24) >>> 0;
      // Keys follow on from the last one had; anything else is asked for again.
      if (first !== records.length) {
        live.socket.close(4000, 'out of order');
        return;
      }
      for (let i = 4; i < bytes.length; i++) {
        const ctrl = bytes[i] === ctrlMarker;
        if (ctrl) i++;
        records.push([bytes[i], ctrl ? 1 : 0]);
      }
      live.keys = records.length;
      caughtUp();
      follow();
    }

    function connect() {
      const socket = new WebSocket(`${socketBase}/api/live/${id}?from=${records.length}`);
      socket.binaryType = 'arraybuffer';
      live.socket = socket;
      let gotHeader = false;
      socket.onmessage = event => {
        if (typeof event.data !== 'string') {
          received(new Uint8Array(event.data), gotHeader);
          gotHeader = true;
          return;
        }
        const message = JSON.parse(event.data);
        if (message.type === 'hello') {
          hello = hello || message;
          showLive(message.ended ? 'ENDED' : 'LIVE', message.ended ? undefined : message.watchers);
          caughtUp();
        } else if (message.type === 'watchers') {
          showLive('LIVE', message.watchers);
        } else if (message.type === 'end') {
          ended = true;
        }
      };
      socket.onclose = event => {
        if (socket !== live.socket) return;
        if (ended) {
          showLive('ENDED');
          if (ready) say(`${hello.name}'s live run has ended.`);
          offerSubmit(id);
        } else if (event.code === 1008 || event.code === 1007) {
          // Refused: no such run, or too many watchers; asking again would not help.
          showLive('');
          say(event.reason || 'The server would not show this live run.');
          if (waiting) removeRunDependency('live');
          waiting = false;
        } else {
          showLive('RECONNECTING');
          setTimeout(connect, 500);
        }
      };
    }

    // A connection lost, as a network loses it: the page connects again and asks from its last key.
    live.drop = () => live.socket.close(4001, 'dropped');
    connect();
  }

  // ---- the player ----

  function player() {
    const page = window.serverPage;
    let socket = null, sent = 0, turns = -1, id = null;

    function sendNew() {
      if (!socket || socket.readyState !== WebSocket.OPEN) return;
      const log = runLog();
      if (log && log.length > sent) {
        socket.send(log.slice(sent));
        sent = log.length;
      }
      const now = Module._dusklin_turns ? Module._dusklin_turns() : 0;
      if (now !== turns) {
        turns = now;
        socket.send(JSON.stringify({turns}));
      }
    }

    // After the game has had the key: it recorded it as the key's handler ran.
    for (const type of ['keydown', 'keyup']) window.addEventListener(type, () => setTimeout(sendNew, 0));
    setInterval(sendNew, 250);

    function goLive(name, panel) {
      const log = runLog();
      if (!log || viewer.on) {
        panel.querySelector('#live-result').textContent = 'Take over the replay first: a live run is played here.';
        return;
      }
      socket = new WebSocket(`${socketBase}/api/live?name=${encodeURIComponent(name)}`);
      socket.binaryType = 'arraybuffer';
      const mine = socket;
      socket.onopen = () => {
        sent = 0;
        turns = -1;
        sendNew();
      };
      socket.onmessage = event => {
        const message = JSON.parse(event.data);
        if (message.type === 'live') {
          id = message.id;
          const link = `${location.origin}/watch/${id}`;
          const result = panel.querySelector('#live-result');
          result.replaceChildren('Live. Spectators watch at ',
                                 page.element('a', link, {id: 'live-link', href: link, target: '_blank'}));
          showLive('LIVE', 0);
          document.getElementById('goLive').textContent = 'End live';
          // The keys are the game's again.
          for (const e of panel.querySelectorAll('#live-name, #live-start')) e.disabled = true;
          document.activeElement.blur();
        } else if (message.type === 'watchers') {
          showLive('LIVE', message.watchers);
        }
      };
      socket.onclose = event => {
        if (mine !== socket) return;
        socket = null;
        document.getElementById('goLive').textContent = 'Go live';
        showLive('');
        if (id !== null) {
          offerSubmit(id);
          id = null;
        } else {
          say('The server ended the live run: ' + (event.reason || 'the connection was lost') + '.');
        }
      };
    }

    function livePanel() {
      if (socket) {
        socket.close(1000, 'the player ended it');
        return;
      }
      const p = page.openPanel('Go live');
      const name = page.element('input', undefined, {id: 'live-name', maxLength: 24, placeholder: 'your name', size: 24});
      const go = page.element('button', 'Go live', {id: 'live-start'});
      p.append(page.element('p', 'Anyone with the link watches this game as you play it. Name:'), name, go,
               page.element('p', '', {id: 'live-result'}));
      name.focus();
      const start = () => goLive(name.value, p);
      go.addEventListener('click', start);
      name.addEventListener('keydown', event => {
        if (event.key === 'Enter') start();
      });
    }

    async function watchPanel() {
      const p = page.openPanel('Live games');
      const list = page.element('div', 'Loading…', {id: 'live-list'});
      p.append(list);
      const answer = await page.api('/api/live');
      if (!answer.ok || answer.body.length === 0) {
        list.textContent = answer.ok ? 'Nobody is playing live now.' : answer.body.error;
        return;
      }
      const table = page.element('table');
      for (const run of answer.body) {
        const row = page.element('tr');
        const watch = page.element('a', 'watch', {href: `/watch/${run.id}`});
        for (const text of [run.name, `seed ${run.seed}`, `${run.turns} turns`, `${run.watchers} watching`,
                            `since ${run.started.slice(11, 16)} UTC`])
          row.append(page.element('td', text));
        const cell = page.element('td');
        cell.append(watch);
        row.append(cell);
        table.append(row);
      }
      list.replaceChildren(table);
    }

    page.addButton('watchList', 'Watch', 'The games being played live now', watchPanel);
    page.addButton('goLive', 'Go live', 'Let others watch this game as you play it', livePanel);
  }

  if (watched) {
    spectate(watched[1]);
  } else {
    // Only dusklin-server answers /api/live with a list.
    fetch('/api/live').then(r => r.json()).then(list => {
      if (Array.isArray(list)) player();
    }, () => {});
  }
})();
