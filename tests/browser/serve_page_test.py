#!/usr/bin/python3
"""The live page of `vantric-sim serve` in a real browser: Debian's chromium,
headless, driven by Selenium through chromedriver. The mouse opens the switcher,
long-presses a card, drags the window by its title bar and minimises it with the
record button on; the state panel must say so; the video, downloaded by the page's
link, must be an animated WebP of the screen's size with the frames the page was
told of; a screenshot of the page is kept; the recorded scenario, downloaded by the
page's link and replayed with `vantric-sim run`, must end in the same window
frames. It reports the time from a mouse input to the first frame that shows it.
Then a device that crashes while it records: the page shows the report over the
screen, logs it, says the video was lost, and restarts the device in safe mode.

usage: serve_page_test.py VANTRIC_SIM DEVICE_TEMPLATE OUT_DIR
Exit 77 (a skip for CTest) only when the browser cannot start at all."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, predicate, within=15.0):
    end = time.monotonic() + within
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def webp_shape(data):
    """(width, height, frames) of an animated WebP, read from its RIFF chunks."""
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        return None
    width = height = None
    frames = 0
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        body = data[at + 8:at + 8 + size]
        if kind == b"VP8X" and len(body) >= 10:
            width = int.from_bytes(body[4:7], "little") + 1
            height = int.from_bytes(body[7:10], "little") + 1
        elif kind == b"ANMF":
            frames += 1
        at += 8 + size + (size & 1)
    return (width, height, frames)


def start_browser(downloads, profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        print("SKIP: Selenium is not installed for /usr/bin/python3 (python3-selenium): %s" % error)
        sys.exit(SKIP)
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    browser_path = shutil.which("chromium") or "/usr/bin/chromium"
    if not os.path.exists(driver_path) or not os.path.exists(browser_path):
        print("SKIP: chromium and chromium-driver are not installed (scripts/setup.sh installs them)")
        sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = browser_path
    for argument in ["--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--disable-quic", "--window-size=1400,1000",
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    # Chromium refuses to start as root without it; people's browsers keep their sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    try:
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as error:  # the browser genuinely cannot start here
        print("SKIP: the browser cannot start: %s" % str(error).splitlines()[0])
        sys.exit(SKIP)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    sim, template, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vantric-browser-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    servers = []
    driver = None
    try:
        address = start_server(servers, [sim, "serve", "--port", "0", "--template", template], work)
        # The browser's profile inside the work folder, so that it goes with it.
        driver = start_browser(downloads, os.path.join(work, "chromium-profile"))
        run(driver, address, sim, template, work, downloads, out_dir)
        scenario = os.path.join(work, "crash.scenario")
        with open(scenario, "w") as f:
            f.write(CRASHING)
        address = start_server(servers, [sim, "serve", scenario, "--port", "0", "--template", template], work)
        crash(driver, address, out_dir)
    finally:
        if driver:
            driver.quit()
        for server in servers:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0


def start_server(servers, command, work):
    server = subprocess.Popen(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    servers.append(server)
    line = server.stdout.readline()
    if "http://127.0.0.1:" not in line:
        fail("serve printed no address: %r" % line)
    return line.split()[2]


# Without the add-on, OS 14.8 has no app layout map: a long press on a card stops
# the home screen in the main library.
CRASHING = ('os 14.8\napp com.example.notes "Notes" running\napp com.example.maps "Maps" running\n'
            'remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\nboot\nswitcher\n')


def crash(driver, address, out_dir):
    """A crash while recording: the page shows the report where the screen was, logs
    it, says the video went with the device, and restarts it from the report."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By

    driver.get(address)
    wait_for("the crashing device's first frame", lambda: driver.execute_script(
        "return window.vantric.frames > 0 && window.vantric.page && window.vantric.state && window.vantric.state.switcher.visible"))
    driver.find_element(By.ID, "record").click()
    wait_for("the recording", lambda: driver.execute_script("return !!(window.vantric.status && window.vantric.status.video)"))
    screen = driver.find_element(By.ID, "screen")
    card = driver.execute_script("return window.vantric.state.switcher.cards[0].frame")
    per_point = driver.execute_script("return arguments[0].offsetWidth / window.vantric.screen[0]", screen)
    width, height = driver.execute_script("return window.vantric.screen")
    dx = round((card[0] + card[2] / 2 - width / 2) * per_point)
    dy = round((card[1] + card[3] / 2 - height / 2) * per_point)
    ActionChains(driver).move_to_element_with_offset(screen, dx, dy).click_and_hold().pause(0.8).release().perform()
    wait_for("the crash", lambda: driver.execute_script("return window.vantric.device") == "crashed", 30)
    report = driver.find_element(By.ID, "crash")
    if not report.is_displayed() or "unrecognized selector" not in report.text:
        fail("the page does not show the crash's report: %r" % report.text)
    # Where the screen was, not below the fold.
    top = driver.execute_script("return arguments[0].getBoundingClientRect().top", report)
    if top > driver.execute_script("return window.innerHeight") / 2:
        fail("the crash's report is at %d px, out of sight" % top)
    if "the home screen crashed: " not in driver.find_element(By.ID, "log").text:
        fail("the log does not tell the crash")
    if "lost" not in driver.find_element(By.ID, "video-status").text:
        fail("the page does not say the video went with the device")
    driver.save_screenshot(os.path.join(out_dir, "serve-crash.png"))
    driver.find_element(By.ID, "crash-restart").click()
    wait_for("the restart after the crash", lambda: driver.execute_script(
        "return window.vantric.device === 'running' && window.vantric.state && window.vantric.state.safeMode"), 30)
    if driver.find_element(By.ID, "crash").is_displayed():
        fail("the crash's report stays over the restarted device")
    print("the crash shows on the page, and the restart after it is in safe mode", flush=True)


def run(driver, address, sim, template, work, downloads, out_dir):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By

    driver.get(address)
    wait_for("the page's first frame", lambda: driver.execute_script("return window.vantric.frames > 0 && window.vantric.page"))
    live_state = lambda: driver.execute_script("return window.vantric.state")
    screen = driver.find_element(By.ID, "screen")

    def offset(point):
        # Selenium's offsets count from the element's centre, in CSS pixels.
        per_point, width, height = driver.execute_script(
            "const s = window.vantric.screen; return [arguments[0].offsetWidth / s[0], s[0], s[1]]", screen)
        return (round((point[0] - width / 2) * per_point), round((point[1] - height / 2) * per_point)), per_point

    def centre(rect, origin=(0, 0)):
        return (origin[0] + rect[0] + rect[2] / 2, origin[1] + rect[1] + rect[3] / 2)

    driver.find_element(By.ID, "switcher").click()
    wait_for("the switcher", lambda: live_state()["switcher"]["visible"])
    cards = live_state()["switcher"]["cards"]
    (dx, dy), _ = offset(centre(cards[0]["frame"]))
    ActionChains(driver).move_to_element_with_offset(screen, dx, dy).click_and_hold().pause(0.8).release().perform()
    wait_for("a window from the long press", lambda: len(live_state()["windows"]) == 1)
    time.sleep(0.4)

    window = live_state()["windows"][0]
    start = window["frame"]
    bar = centre(window["titleBar"]["frame"], window["screenFrame"][:2])
    (dx, dy), per_point = offset(bar)
    driver.execute_script("window.vantric.latencies.length = 0")
    chain = ActionChains(driver, duration=16).move_to_element_with_offset(screen, dx, dy).click_and_hold()
    for _ in range(10):
        chain.move_by_offset(round(4 * per_point), round(6 * per_point)).pause(0.016)
    chain.release().perform()
    wait_for("the window to follow the drag", lambda: live_state()["windows"][0]["frame"][:2] != start[:2])
    latencies = sorted(driver.execute_script("return window.vantric.latencies.slice()"))
    if not latencies:
        fail("no frame followed the drag")
    print("mouse input to the first frame showing it: median %.1f ms, worst %.1f ms over %d inputs"
          % (latencies[len(latencies) // 2], latencies[-1], len(latencies)), flush=True)
    time.sleep(0.3)

    # The minimise animation on video: the record button, the tap, the button again.
    if driver.find_element(By.ID, "video").is_displayed():
        fail("the page offers a video before one was recorded")
    record = driver.find_element(By.ID, "record")
    record.click()
    wait_for("the recording", lambda: driver.execute_script("return !!(window.vantric.status && window.vantric.status.video)"))
    if record.get_attribute("aria-pressed") != "true":
        fail("the record button does not show that it records")
    window = live_state()["windows"][0]
    (dx, dy), _ = offset(centre(window["minButton"]["frame"], window["screenFrame"][:2]))
    ActionChains(driver).move_to_element_with_offset(screen, dx, dy).click_and_hold().pause(0.06).release().perform()
    wait_for("the window to minimise", lambda: live_state()["windows"][0]["isOpen"] is False)
    time.sleep(0.6)
    record.click()
    told = wait_for("the finished video", lambda: driver.execute_script("return window.vantric.video"))
    wait_for("the video's preview", lambda: driver.execute_script(
        "const i = document.getElementById('video-preview'); return i.complete && i.naturalWidth"))
    driver.find_element(By.ID, "video-download").click()
    videos = wait_for("the downloaded video", lambda: [f for f in os.listdir(downloads) if f.endswith(".webp")])
    data = open(os.path.join(downloads, videos[0]), "rb").read()
    shape = webp_shape(data)
    if len(data) != told["bytes"] or shape != (told["width"], told["height"], told["frames"]):
        fail("the downloaded video (%d bytes, %s) is not the one told %s" % (len(data), shape, told))
    # The window shown, the 0.2 s animation at 30 frames a second, the tab.
    if shape[:2] != tuple(live_state()["screen"][2:]) or not 4 <= shape[2] <= 40:
        fail("the video is %s, for a %s screen and a minimise" % (shape, live_state()["screen"]))
    shutil.copy(os.path.join(downloads, videos[0]), os.path.join(out_dir, "minimise.webp"))
    print("the video of the minimise: %d frames, %.1f s, %d bytes" % (told["frames"], told["seconds"], told["bytes"]),
          flush=True)

    # The state panel is what a person reads.
    panel = json.loads(driver.find_element(By.ID, "state").text)
    if panel["windows"][0]["isOpen"] is not False or panel["switcher"]["visible"]:
        fail("the state panel does not show the minimised window: %s" % panel["windows"][0])
    log = driver.find_element(By.ID, "log").text
    if "long press on the" not in log:
        fail("the log does not tell the long press: %s" % log)

    driver.find_element(By.ID, "pause").click()
    wait_for("the pause", lambda: driver.execute_script("return window.vantric.status && window.vantric.status.paused"))
    driver.save_screenshot(os.path.join(out_dir, "serve-page.png"))
    live = driver.execute_script("return fetch('/state').then(r => r.json())")

    driver.find_element(By.ID, "download").click()
    recorded = wait_for("the downloaded scenario", lambda: [f for f in os.listdir(downloads) if f.endswith(".scenario")])
    scenario = os.path.join(downloads, recorded[0])
    text = open(scenario).read()
    for named in ["switcher", "longpress-card ", "title 0 drag ", "button 0 min"]:
        if named not in text:
            fail("the recording has no %r line:\n%s" % (named, text))
    with open(scenario, "a") as f:
        f.write("state replayed.json\n")
    replay = subprocess.run([sim, "run", scenario, "--out", work, "--template", template], capture_output=True, text=True)
    if replay.returncode != 0:
        fail("the recording does not replay:\n%s\n%s" % (replay.stderr, text))
    replayed = json.load(open(os.path.join(work, "replayed.json")))
    if len(replayed["windows"]) != len(live["windows"]):
        fail("the replay has %d windows, the page %d" % (len(replayed["windows"]), len(live["windows"])))
    for i, (a, b) in enumerate(zip(live["windows"], replayed["windows"])):
        for key in ["frame", "screenFrame", "isOpen", "title"]:
            if a[key] != b[key]:
                fail("window %d %s: live %s, replayed %s\n%s" % (i, key, a[key], b[key], text))
    shutil.copy(scenario, os.path.join(out_dir, "recorded.scenario"))
    print("the recording replays to the same window frames: %s" % [w["frame"] for w in live["windows"]], flush=True)


if __name__ == "__main__":
    sys.exit(main())
