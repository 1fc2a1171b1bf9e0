// The live page of `vantric-sim serve`: shows the device's frames, sends the mouse
// (or a touch screen) as a finger, drives the controls and keeps the panels.
"use strict";

const live = {
  page: null,          // this page's identifier, from the server
  screen: [390, 844],  // points
  orientation: 1,
  status: null,
  device: "starting",
  frames: 0,
  state: null,
  latencies: [],       // ms from a mouse event to the first frame that showed it
  inputSeq: 0,
};
window.vantric = live;

const $ = (id) => document.getElementById(id);
const screenImg = $("screen");
const deviceBox = $("device");

// ---- Requests ----------------------------------------------------------------

function say(text, bad) {
  const message = $("message");
  message.textContent = text || "";
  message.classList.toggle("bad", !!bad);
}

async function post(path, body) {
  const response = await fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(Object.assign({ page: live.page }, body)),
  });
  let answer = {};
  try { answer = await response.json(); } catch (e) { /* no body */ }
  if (!response.ok) say(answer.error || response.statusText, true);
  else if (answer.message) say(answer.message);
  return response.ok;
}

function control(action, extra) {
  return post("/control", Object.assign({ action }, extra || {}));
}

// ---- The finger ----------------------------------------------------------------
// Touches go out one after another in order; moves that pile up while one is on
// its way are merged into the newest.

let touchChain = Promise.resolve();
let queuedMove = null;
let fingerDown = false;
const sentAt = new Map();  // input sequence → time it was made

function sendTouch(phase, point) {
  const seq = ++live.inputSeq;
  sentAt.set(seq, performance.now());
  const body = { phase };
  if (point) { body.x = point[0]; body.y = point[1]; }
  if (phase === "move") {
    if (queuedMove) { queuedMove.body = body; queuedMove.seq = seq; return; }
    queuedMove = { body, seq };
    touchChain = touchChain.then(() => {
      const move = queuedMove;
      queuedMove = null;
      return post("/touch", move.body).then(() => noteApplied(move.seq));
    });
    return;
  }
  // Only a move is sure to change the picture at once (a press may show nothing
  // until its gesture ends), so only moves are timed.
  touchChain = touchChain.then(() => post("/touch", body).then(() => sentAt.delete(seq)));
}

// The newest input the device has taken, with when it was taken; the next frame
// after it shows its effect, if it had one.
let applied = null;
function noteApplied(seq) { applied = { seq, at: sentAt.get(seq) }; sentAt.delete(seq); }

function angleOf(orientation) {
  return { 1: 0, 2: 180, 3: -90, 4: 90 }[orientation] ?? 0;
}

// Screen points under a pointer event, undoing the device's turn on the page.
function pointOf(event) {
  const rect = screenImg.getBoundingClientRect();
  const dx = event.clientX - (rect.left + rect.width / 2);
  const dy = event.clientY - (rect.top + rect.height / 2);
  const a = -angleOf(live.orientation) * Math.PI / 180;
  const lx = dx * Math.cos(a) - dy * Math.sin(a);
  const ly = dx * Math.sin(a) + dy * Math.cos(a);
  const perPoint = screenImg.offsetWidth / live.screen[0];
  const x = Math.min(live.screen[0], Math.max(0, lx / perPoint + live.screen[0] / 2));
  const y = Math.min(live.screen[1], Math.max(0, ly / perPoint + live.screen[1] / 2));
  return [Math.round(x * 100) / 100, Math.round(y * 100) / 100];
}

let lastPoint = null;
screenImg.addEventListener("pointerdown", (event) => {
  if (fingerDown || event.button !== 0 || !live.page) return;
  event.preventDefault();
  screenImg.setPointerCapture(event.pointerId);
  fingerDown = true;
  lastPoint = pointOf(event);
  sendTouch("down", lastPoint);
});
screenImg.addEventListener("pointermove", (event) => {
  if (!fingerDown) return;
  const point = pointOf(event);
  if (lastPoint && point[0] === lastPoint[0] && point[1] === lastPoint[1]) return;
  lastPoint = point;
  sendTouch("move", point);
});
function lift(event) {
  if (!fingerDown) return;
  fingerDown = false;
  if (event && event.type === "pointerup") {
    const point = pointOf(event);
    if (!lastPoint || point[0] !== lastPoint[0] || point[1] !== lastPoint[1]) sendTouch("move", point);
  }
  sendTouch("up");
}
screenImg.addEventListener("pointerup", lift);
screenImg.addEventListener("pointercancel", lift);
screenImg.addEventListener("lostpointercapture", () => lift(null));

// ---- Controls ------------------------------------------------------------------

$("switcher").addEventListener("click", () => control("switcher"));
$("home").addEventListener("click", () => control("home"));
$("orientation").addEventListener("change", (e) => control("orientation", { value: Number(e.target.value) }));
$("statusbar").addEventListener("change", (e) => control("statusbar", { value: Number(e.target.value) }));
$("launch").addEventListener("click", () => control("launch", { app: $("app").value }));
$("terminate").addEventListener("click", () => control("terminate", { app: $("app").value }));
$("layers").addEventListener("click", () => {
  const layers = ["app", "external", "keyboard"].filter((k) => $("layer-" + k).checked);
  control("layers", { app: $("app").value, layers });
});
$("pause").addEventListener("click", () => control(live.status && live.status.paused ? "resume" : "pause"));
$("step").addEventListener("click", () => control("step"));
$("slow").addEventListener("change", (e) => control("speed", { value: e.target.checked ? 0.1 : 1 }));
$("record").addEventListener("click", () => control(live.status && live.status.video ? "stop-recording" : "record"));

function readFile(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ""));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

async function restart() {
  const body = { idiom: $("idiom").value };
  if ($("os").value.trim()) body.os = $("os").value.trim();
  if ($("screen-size").value.trim()) body.screen = $("screen-size").value.trim();
  const file = $("theme").files[0];
  if ($("no-theme").checked) body.theme = null;
  else if (file) { body.theme = await readFile(file); body.themeName = file.name; }
  return control("restart", body);
}
$("restart").addEventListener("click", restart);
$("crash-restart").addEventListener("click", restart);

// ---- Panels --------------------------------------------------------------------

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function formatClock(seconds) { return seconds.toFixed(2) + " s"; }

// JSON as people read the state: two-space indents, short arrays of plain values
// (rectangles, points, colours) on one line.
function formatJson(value, indent = "") {
  const inner = indent + "  ";
  if (Array.isArray(value)) {
    if (!value.length) return "[]";
    if (value.every((v) => v === null || typeof v !== "object")) return "[" + value.map((v) => JSON.stringify(v)).join(", ") + "]";
    return "[\n" + value.map((v) => inner + formatJson(v, inner)).join(",\n") + "\n" + indent + "]";
  }
  if (value && typeof value === "object") {
    const keys = Object.keys(value);
    if (!keys.length) return "{}";
    return "{\n" + keys.map((k) => inner + JSON.stringify(k) + ": " + formatJson(value[k], inner)).join(",\n") + "\n" + indent + "}";
  }
  return JSON.stringify(value);
}

// The device clock now: the device sends its status only when something changed,
// so between two the page counts on from the last at the clock's speed.
function clockAdvance() {
  const s = live.status;
  if (!s || !s.running || live.device !== "running") return 0;
  return (performance.now() - live.statusAt) / 1000 * s.speed;
}

function showStatus() {
  const s = live.status;
  if (!s) return;
  const d = s.device;
  const time = s.paused ? "paused" : s.running ? (s.speed < 1 ? s.speed + "× slow motion" : "running") : "stopped";
  // The median of the last inputs: one that changed nothing on the screen waits for
  // whatever frame comes next, which says nothing about the device's pace.
  const latency = live.latencies.length ? " · input→frame " + Math.round(median(live.latencies.slice(-20))) + " ms" : "";
  $("status").textContent = `OS ${d.os} ${d.idiom} ${d.screen}${d.theme ? " · theme " + d.theme : ""} · ` +
    `clock ${formatClock(s.clock + clockAdvance())}${live.device === "running" ? " · " + time : ""}` +
    `${s.finger && live.device === "running" ? " · finger: " + (s.finger === live.page ? "you" : s.finger) : ""}` +
    `${live.device === "running" ? "" : " · " + live.device}${latency}`;
  showRecording(s.video);
  $("pause").textContent = s.paused ? "Resume" : "Pause";
  $("step").disabled = !s.paused;
  $("slow").checked = s.speed < 1;
  const select = $("app");
  const chosen = select.value;
  const ids = s.apps.map((a) => a.bundleIdentifier).join(",");
  if (select.dataset.ids !== ids) {
    select.textContent = "";
    for (const app of s.apps) {
      const option = document.createElement("option");
      option.value = app.bundleIdentifier;
      option.textContent = app.displayName + " (" + app.bundleIdentifier + ")";
      select.appendChild(option);
    }
    select.dataset.ids = ids;
    if (chosen) select.value = chosen;
  }
  if (!$("os").value) $("os").placeholder = d.os;
  if (!$("screen-size").value) $("screen-size").placeholder = d.screen;
}

// ---- The video ------------------------------------------------------------------

function showRecording(video) {
  const button = $("record");
  button.setAttribute("aria-pressed", video ? "true" : "false");
  button.lastChild.textContent = video ? " Stop" : " Record";
  if (video) {
    const paused = live.status.paused || !live.status.running ? ", the clock stands" : "";
    const seconds = Math.min(video.limit, video.seconds + clockAdvance());
    $("video-status").textContent = `recording ${seconds.toFixed(1)} of ${video.limit} s` +
      ` (device clock${paused}) · ${video.pictures} pictures`;
  } else if (live.recordingWas) {
    $("video-status").textContent = "";
  }
  live.recordingWas = !!video;
}

// A finished video: the link downloads the server's copy; the preview is its own
// copy, fetched once, since the same address may hold a newer one later.
let previewUrl = null;
async function showVideo(video) {
  live.video = video;
  const kib = Math.max(1, Math.round(video.bytes / 1024));
  $("video-download").textContent = `Download the video (${video.frames} frames, ${video.seconds.toFixed(1)} s, ${kib} KiB)`;
  $("video-download").title = `${video.width}×${video.height} pixels, ${video.deviceSeconds.toFixed(2)} s of device time` +
    (video.ended !== "stopped" ? "; ended: " + video.ended : "");
  $("video").hidden = false;
  $("video-status").textContent = video.ended !== "stopped" ? "ended: " + video.ended : "";
  try {
    const response = await fetch("/video.webp");
    if (!response.ok) return;
    const blob = await response.blob();
    if (previewUrl) URL.revokeObjectURL(previewUrl);
    previewUrl = URL.createObjectURL(blob);
    $("video-preview").src = previewUrl;
  } catch (e) { /* the link still works */ }
}

function showFrame(frame) {
  live.frames++;
  live.screen = frame.screen;
  if (frame.orientation >= 1 && frame.orientation <= 4) live.orientation = frame.orientation;
  const fit = Math.min(1, (window.innerHeight - 110) / frame.screen[1]);
  screenImg.style.width = frame.screen[0] * fit + "px";
  screenImg.style.height = frame.screen[1] * fit + "px";
  deviceBox.style.transform = `rotate(${angleOf(live.orientation)}deg)`;
  const turned = live.orientation === 3 || live.orientation === 4;
  const stage = $("stage");
  stage.style.width = (turned ? frame.screen[1] : frame.screen[0]) * fit + 20 + "px";
  stage.style.height = (turned ? frame.screen[0] : frame.screen[1]) * fit + 20 + "px";
  screenImg.src = frame.src;
  live.lastFrame = { number: frame.number, clock: frame.clock, width: frame.width, height: frame.height };
  if (applied) {
    live.latencies.push(performance.now() - applied.at);
    if (live.latencies.length > 100) live.latencies.shift();
    applied = null;
  }
}

let hoveredPath = null;
function outline(corners) {
  const shape = $("outline-shape");
  if (!corners) { shape.setAttribute("points", ""); return; }
  const perPoint = screenImg.offsetWidth / live.screen[0];
  shape.setAttribute("points", corners.map((c) => c[0] * perPoint + "," + c[1] * perPoint).join(" "));
}

function treeNode(node, path) {
  const item = document.createElement("li");
  const label = document.createElement("span");
  const f = node.frame;
  let text = node.class + (node.floatingWindow !== undefined ? "  # floating window " + node.floatingWindow : "");
  if (node.text !== undefined) text += ' "' + node.text + '"';
  if (node.title !== undefined) text += ' [' + node.title + ']';
  label.textContent = `${text}  (${f.map((v) => Math.round(v * 10) / 10).join(", ")})`;
  if (node.hidden) label.classList.add("hidden");
  label.dataset.path = path;
  label.addEventListener("mouseenter", () => { hoveredPath = path; outline(node.corners); });
  label.addEventListener("mouseleave", () => { hoveredPath = null; outline(null); });
  item.appendChild(label);
  if (node.children.length) {
    const list = document.createElement("ul");
    node.children.forEach((child, i) => list.appendChild(treeNode(child, path + "." + i)));
    item.appendChild(list);
  }
  if (path === hoveredPath) outline(node.corners);
  return item;
}

function showTree(tree) {
  const list = $("tree");
  list.textContent = "";
  tree.windows.forEach((w, i) => list.appendChild(treeNode(w, String(i))));
}

function addLog(note) {
  const log = $("log");
  for (const line of note.lines) {
    const item = document.createElement("li");
    item.className = line.kind;
    const clock = document.createElement("span");
    clock.className = "clock";
    clock.textContent = formatClock(note.clock);
    item.appendChild(clock);
    item.appendChild(document.createTextNode(line.text));
    log.appendChild(item);
  }
  while (log.children.length > 400) log.removeChild(log.firstChild);
  log.scrollTop = log.scrollHeight;
}

function showDevice(device) {
  if (device.state === "running" && live.device !== "running" && live.device !== "starting")
    say(device.launch ? "the device restarted" : "the device is running");
  const down = device.state === "crashed" || device.state === "did not boot";
  if (device.state !== live.device) {
    // A new device's pace is its own; the log keeps what became of the one before.
    live.latencies.length = 0;
    if (down) {
      const r = device.report || {};
      addLog({ clock: typeof r.clock === "number" ? r.clock : 0,
               lines: [{ kind: "error", text: (device.state === "crashed" ? "the home screen crashed" : "the device did not boot") +
                 (r.reason ? ": " + r.reason : "") }] });
    }
  }
  live.device = device.state;
  $("record").disabled = device.state !== "running";
  if (live.status && live.status.video && device.state !== "running") {
    // A restart hands the video over first; a crash takes it with the device.
    live.status.video = null;
    showRecording(null);
    if (device.state === "crashed" || device.state === "did not boot") $("video-status").textContent = "the video was lost with the device";
  }
  const crash = $("crash");
  crash.hidden = !down;
  if (down) {
    $("crash-title").textContent = device.state === "crashed" ? "The home screen crashed" : "The device did not boot";
    const r = device.report || {};
    const lines = [r.reason || "", ...(r.backtrace || []).map((f, i) => `#${i} ${f.image || ""} ${f.function || ""}`)];
    $("crash-report").textContent = lines.filter(Boolean).join("\n") || JSON.stringify(r, null, 2);
  }
  showStatus();
}

// The panels are redrawn a few times a second at most, so that their DOM work never
// holds up a frame or a pointer event.
const panelDelay = 250;
let panelsDue = null;
const panelData = { state: null, tree: null };
function panelsLater() {
  if (panelsDue) return;
  panelsDue = setTimeout(() => {
    panelsDue = null;
    if (panelData.state) { $("state").textContent = formatJson(panelData.state); panelData.state = null; }
    if (panelData.tree) { showTree(panelData.tree); panelData.tree = null; }
  }, panelDelay);
}

// ---- The stream ------------------------------------------------------------------

function connect() {
  const events = new EventSource("/events");
  events.addEventListener("hello", (e) => { live.page = JSON.parse(e.data).page; say("connected as " + live.page); });
  events.addEventListener("device", (e) => showDevice(JSON.parse(e.data)));
  events.addEventListener("status", (e) => { live.status = JSON.parse(e.data); live.statusAt = performance.now(); showStatus(); });
  events.addEventListener("frame", (e) => { showFrame(JSON.parse(e.data)); showStatus(); });
  events.addEventListener("state", (e) => {
    live.state = JSON.parse(e.data);
    panelData.state = live.state;
    panelsLater();
  });
  events.addEventListener("tree", (e) => { panelData.tree = JSON.parse(e.data); panelsLater(); });
  events.addEventListener("log", (e) => addLog(JSON.parse(e.data)));
  events.addEventListener("video", (e) => showVideo(JSON.parse(e.data)));
  events.onerror = () => { live.page = null; say("reconnecting…", true); };
}
connect();
// The clock and a video's length count on while the device runs.
setInterval(() => { if (live.status && live.status.running) showStatus(); }, 250);
