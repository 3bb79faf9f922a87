'use strict';
// What the page gains when dusklin-server serves it: the daily challenge, submitting this run to
// be proven by the server's replay, and the scoreboards. Served by anything else (make play-web)
// the page asks /api/daily, gets no answer it knows, and shows none of it. Everything players
// wrote is shown as text, never as HTML.
(() => {
  const tools = document.getElementById('tools');
  let panel = null;
  let daily = null;

  // Keys typed into the panel are the panel's: the game listens on the whole window, first.
  for (const type of ['keydown', 'keyup', 'keypress']) {
    window.addEventListener(type, event => {
      if (panel && panel.contains(event.target)) event.stopImmediatePropagation();
    }, true);
  }

  function element(tag, text, attributes) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    Object.assign(e, attributes || {});
    return e;
  }

  function closePanel() {
    if (panel) panel.remove();
    panel = null;
  }

  function openPanel(title) {
    closePanel();
    panel = element('div', undefined, {id: 'panel'});
    Object.assign(panel.style, {
      position: 'fixed', right: '8px', bottom: '32px', maxHeight: '70%', overflowY: 'auto', minWidth: '320px',
      padding: '8px 12px', background: '#111', border: '1px solid #555', color: '#ccc', whiteSpace: 'normal',
    });
    const close = element('button', 'Close', {id: 'panel-close', tabIndex: -1});
    close.addEventListener('click', closePanel);
    const head = element('div');
    head.append(element('strong', title), close);
    panel.append(head);
    document.body.append(panel);
    return panel;
  }

  async function api(path, options) {
    const response = await fetch(path, options);
    const body = await response.json();
    return {ok: response.ok, status: response.status, body};
  }

  function describe(run) {
    const end = {sailed: 'sailed away', 'knocked-out': 'knocked out', unfinished: 'unfinished'}[run.outcome] ||
                run.outcome;
    return `${end} with ${run.loot} gold in ${run.turns} turns, ${run.livesLeft} lives left, ` +
           (run.spotted ? 'spotted' : 'never spotted') + (run.assisted ? '; trying-out aids used, so not ranked' : '');
  }

  // The submitted run as the server's replay saw it, or why it was refused.
  function submitPanel() {
    const p = openPanel('Submit run');
    const name = element('input', undefined, {id: 'name', maxLength: 24, placeholder: 'your name', size: 24});
    const send = element('button', 'Send', {id: 'send'});
    const result = element('p', '', {id: 'result'});
    p.append(element('p', 'Name (letters, digits, spaces, - and _):'), name, send, result);
    name.focus();
    const go = async () => {
      const log = runLog();
      if (!log) {
        result.textContent = 'There is no run to submit yet.';
        return;
      }
      result.textContent = 'The server is replaying the run…';
      try {
        const answer = await api('/api/runs?name=' + encodeURIComponent(name.value),
                                 {method: 'POST', headers: {'Content-Type': 'application/octet-stream'}, body: log});
        if (answer.ok && answer.body.status === 'verified') {
          result.textContent = `Verified (entry ${answer.body.id}${answer.status === 200 ? ', sent before' : ''}): ` +
                               describe(answer.body) + '.';
        } else if (answer.ok) {
          result.textContent = `Stored as entry ${answer.body.id}; the replay is not done yet.`;
        } else {
          result.textContent = 'Refused: ' + answer.body.error;
        }
      } catch (e) {
        result.textContent = 'The server did not answer.';
      }
    };
    send.addEventListener('click', go);
    name.addEventListener('keydown', event => {
      if (event.key === 'Enter') go();
    });
  }

  // An entry's replay: the page loads again with its log, as a file's replay does.
  async function watch(id) {
    const response = await fetch(`/api/runs/${id}/log`);
    if (!response.ok) return;
    replay(new Uint8Array(await response.arrayBuffer()), `run-${id}.log`);
  }

  async function showBoard(list, query) {
    list.replaceChildren(element('p', 'Loading…'));
    const answer = await api('/api/scores?' + query);
    if (!answer.ok) {
      list.replaceChildren(element('p', answer.body.error));
      return;
    }
    if (answer.body.length === 0) {
      list.replaceChildren(element('p', 'No proven runs yet.'));
      return;
    }
    const table = element('table', undefined, {id: 'board'});
    answer.body.forEach((run, i) => {
      const row = element('tr');
      const link = element('a', 'watch', {href: '#'});
      link.addEventListener('click', event => {
        event.preventDefault();
        watch(run.id);
      });
      for (const text of [`${i + 1}.`, run.name, describe(run)]) row.append(element('td', text));
      const cell = element('td');
      cell.append(link);
      row.append(cell);
      table.append(row);
    });
    list.replaceChildren(table);
  }

  function scoresPanel() {
    const p = openPanel('Scoreboard');
    const seed = element('input', undefined, {id: 'board-seed', size: 10, placeholder: 'seed'});
    const bySeed = element('button', 'Seed', {id: 'board-by-seed'});
    const today = element('button', 'Today', {id: 'board-today'});
    const title = element('p', '', {id: 'board-title'});
    const list = element('div', undefined, {id: 'board-list'});
    const controls = element('div');
    controls.append(today, seed, bySeed);
    p.append(controls, title, list);
    const showToday = () => {
      title.textContent = `Daily challenge of ${daily.date} (seed ${daily.seed})`;
      showBoard(list, 'daily=' + daily.date);
    };
    today.addEventListener('click', showToday);
    bySeed.addEventListener('click', () => {
      title.textContent = `Seed ${seed.value}`;
      showBoard(list, 'seed=' + encodeURIComponent(seed.value));
    });
    showToday();
  }

  function addButton(id, text, title, action) {
    const b = element('button', text, {id, title, tabIndex: -1});
    b.addEventListener('click', () => {
      b.blur();
      action();
    });
    tools.prepend(b);
  }

  // What live.js builds its panels and buttons with.
  window.serverPage = {element, openPanel, closePanel, api, describe, addButton};

  async function start() {
    try {
      const answer = await api('/api/daily');
      if (answer.ok && Number.isInteger(answer.body.seed) && typeof answer.body.date === 'string') daily = answer.body;
    } catch (e) {
      daily = null;  // no server: a plain file server answers with no JSON
    }
    document.body.dataset.server = daily ? 'yes' : 'no';
    if (!daily) return;
    addButton('scores', 'Scoreboard', 'The boards of proven runs', scoresPanel);
    addButton('submit', 'Submit run', 'Send this run to be proven by the server\'s replay', submitPanel);
    addButton('daily', 'Daily challenge', `Today's seed, ${daily.seed}, which everyone plays`,
              () => location.assign(location.pathname + '?seed=' + daily.seed));
  }

  start();
})();
