#!/usr/bin/python3
"""Drives the running application the way a screen-reader user does.

Run under an X server and a private session bus (see run-atspi-test): starts
nixora with Qt's AT-SPI bridge on, finds the main controls through the
accessibility tree by role and name, then cleans a photo with the keyboard
alone (Enter on the drop area, the path typed into the file dialog, Enter)
and reads the result back through the tree. exiftool checks the photo.

Usage: keyboard_clean_atspi.py NIXORA_BINARY PHOTO
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi


TREE = []


def dump(node, depth=0):
    if node is None or depth > 12:
        return
    TREE.append("  " * depth + "%s %r %r" % (node.getRoleName(), node.name, node.description))
    for i in range(node.childCount):
        dump(node.getChildAtIndex(i), depth + 1)


def fail(message):
    print("FAIL: " + message, flush=True)
    if TREE:
        print("\n".join(TREE), flush=True)
    sys.exit(1)


def wait_for(what, predicate, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def find(root, role, name):
    def match(node):
        return node is not None and node.getRoleName() == role and node.name == name
    return pyatspi.findDescendant(root, match, True)


def find_described(root, role, description):
    def match(node):
        return node is not None and node.getRoleName() == role and node.description == description
    return pyatspi.findDescendant(root, match, True)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def main():
    binary, photo = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="nixora-atspi-")
    target = os.path.join(home, "photo.jpg")
    shutil.copyfile(photo, target)
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        "LANG": "C.UTF-8",
    })
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    app_process = subprocess.Popen([binary], env=env)
    try:
        app = wait_for("Nixora on the accessibility bus", lambda: application("Nixora"))
        time.sleep(1)
        dump(app)
        drop = wait_for("the drop area", lambda: find(app, "push button", "Drop files here"))
        if "choose files" not in drop.description:
            fail("drop area description: " + drop.description)
        action = drop.queryAction()
        if "Press" not in [action.getName(i) for i in range(action.nActions)]:
            fail("the drop area has no press action")
        # Labels are read by their text; the description tells them apart.
        title = find_described(app, "label", "Title")
        status = find_described(app, "label", "Status")
        if title is None or status is None:
            fail("title or status label missing")
        if text_of(title) != "Drag and drop files":
            fail("title reads " + repr(text_of(title)))
        for role, name in [("progress bar", "Progress"), ("image", "Waiting for files"),
                           ("menu item", "File")]:
            if find(app, role, name) is None:
                fail("no %s named %r" % (role, name))

        # Keyboard only from here: focus the window, Enter opens the chooser.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Nixora$"],
                                check=True, capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(0.5)
        wait_for("keyboard focus on the drop area",
                 lambda: drop.getState().contains(pyatspi.STATE_FOCUSED) or key("Tab") or False, 10)
        key("Return")
        dialog = wait_for("the file dialog", lambda: find(app, "dialog", "Open Files"))
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "20", target], check=True)
        key("Return")
        wait_for("the result", lambda: text_of(title) == "Success!", 60)
        if status.name != "1 file successfully wiped":
            fail("status reads " + repr(status.name))
        if find(app, "push button", "Show Activity Log") is None:
            fail("no Show Activity Log button after the run")
        del dialog
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()

    left = subprocess.run(["exiftool", "-s", "-s", "-s", "-GPSLatitude", target],
                          check=True, capture_output=True, text=True).stdout.strip()
    if left:
        fail("GPS left in the cleaned photo: " + left)
    shutil.rmtree(home, ignore_errors=True)
    print("PASS: keyboard cleaning through the accessibility tree", flush=True)


if __name__ == "__main__":
    main()
