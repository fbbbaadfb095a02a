#!/usr/bin/python3
"""The real program as a screen reader user meets it, through the AT-SPI registry.

Runs `velnor` on a temporary data folder (the embedded service with one student and a small
catalogue) and goes from the landing page through sign-in, registration, the dashboard, a see-all
page, a course's topics and the support page by AT-SPI actions only. On each screen every shown
control that can be focused or acted on must have a name, no two may be announced alike (name, role
and description), and Tab must bring the keyboard focus to each of them.

Needs a D-Bus session with AT-SPI (scripts/with-keyring) on an X display (scripts/with-xvfb).
Exits 77 (skipped) when a tool is missing, 1 instead when VELNOR_REQUIRE_ALL_TOOLS=1.
With --screenshots DIR it keeps a picture of each screen there.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

REQUIRE_ALL_TOOLS = os.environ.get("VELNOR_REQUIRE_ALL_TOOLS") == "1"
EMAIL = "reader@example.com"
PASSWORD = "Correct-Horse-9"


def missing_tool(why):
    print("missing tool: " + why + (" (VELNOR_REQUIRE_ALL_TOOLS is set)" if REQUIRE_ALL_TOOLS else ""))
    sys.exit(1 if REQUIRE_ALL_TOOLS else 77)


try:
    import pyatspi
except ImportError:
    missing_tool("python3-pyatspi")
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    missing_tool("a D-Bus session (dbus-run-session)")
if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
    missing_tool("at-spi2-core")
for tool in ("xdotool", "import"):
    if not shutil.which(tool):
        missing_tool(tool)

# What a user operates; a scroll bar is left out, screen readers name it by its role.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LINK,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
}
# The window's own caption buttons are reached through the window manager's keys, like a native
# title bar's, not through Tab.
CAPTION_BUTTONS = {"Minimize", "Maximize", "Restore", "Close"}
TIMEOUT = 20.0
TOPICS = 30


class Node:
    """One shown accessible object, read once."""

    def __init__(self, acc, parent):
        self.acc = acc
        self.parent = parent
        self.role = acc.getRole()
        self.name = acc.name or ""
        self.description = acc.description or ""
        states = acc.getState()
        self.focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)
        try:
            box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.extents = (box.x, box.y, box.width, box.height)
        except NotImplementedError:
            self.extents = None
        try:
            action = acc.queryAction()
            self.actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            self.actions = []

    def is_control(self):
        acts = any(a != "SetFocus" for a in self.actions) and self.role != pyatspi.ROLE_SCROLL_BAR
        return self.role in CONTROL_ROLES or self.focusable or acts

    def in_caption(self):
        return self.role == pyatspi.ROLE_PUSH_BUTTON and self.name in CAPTION_BUTTONS and not self.focusable

    def describe(self):
        return "%s %r (%r) at %s, actions %s%s" % (self.acc.getRoleName(), self.name, self.description, self.extents,
                                                  self.actions, ", focusable" if self.focusable else "")


def shown_nodes(acc, parent=None):
    """The shown objects below acc, parents first."""
    nodes = []
    try:
        if parent is not None and not acc.getState().contains(pyatspi.STATE_SHOWING):
            return nodes
        node = Node(acc, parent)
    except Exception:  # the object went away while it was read: a page transition
        return nodes
    nodes.append(node)
    for child in acc:
        if child is not None:
            nodes.extend(shown_nodes(child, node))
    return nodes


class Program:
    """The real program, its data folder and its AT-SPI application."""

    def __init__(self, bin_dir, data):
        env = dict(os.environ, VELNOR_DATA_DIR=data, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([os.path.join(bin_dir, "velnor")], env=env)
        self.app = None

    def connect(self):
        self.app = wait_for(self.find_app, "the program on the AT-SPI registry")
        window = wait_for(self.find_window, "the program's window")
        # No window manager gives the window the keyboard: Tab must reach it.
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

    def find_app(self):
        if self.process.poll() is not None:
            raise Failure("velnor ended with %s" % self.process.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def nodes(self):
        return shown_nodes(self.app)

    def control(self, name, role):
        matches = [n for n in self.nodes() if n.name == name and n.role == role]
        return matches[0] if matches else None

    def settled(self, name, role):
        """The screen once the control is shown and nothing moves any more (a page transition ended)."""
        previous = None
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            nodes = self.nodes()
            picture = [(n.role, n.name, n.extents) for n in nodes]
            if picture == previous and any(n.name == name and n.role == role for n in nodes):
                return nodes
            previous = picture
            time.sleep(0.2)
        raise Failure("%s %r did not come up; shown:\n%s" % (role_name(role), name, listing(self.nodes())))

    def press(self, name, role):
        node = wait_for(lambda: self.control(name, role), "%s %r" % (role_name(role), name))
        action = node.acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure("%s has no Press action" % node.describe())
        action.doAction(names.index("Press"))

    def focused(self):
        """The innermost focused object that takes the focus (a field's editor, not its viewport)."""
        focused = None
        for node in self.nodes():
            if node.focused and node.focusable and (focused is None or is_below(node, focused)):
                focused = node
        return focused

    def screenshot(self, path):
        window = self.nodes()[1].extents
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (window[2], window[3], window[0],
                                                                             window[1]), path], check=True)


class Failure(Exception):
    pass


def wait_for(find, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise Failure("no " + what + " in time")


def role_name(role):
    return getattr(role, "value_nick", str(role))


def is_below(node, ancestor):
    while node is not None:
        if node is ancestor:
            return True
        node = node.parent
    return False


def listing(nodes):
    return "\n".join("  " + n.describe() for n in nodes if n.is_control() or n.name)


def same(a, b):
    return a is not None and b is not None and a.acc.path == b.acc.path


def unnamed_controls(nodes):
    return [n for n in nodes if n.is_control() and not n.name.strip()]


def alike_controls(nodes):
    """Controls a screen reader announces alike (name, role and description): the user cannot tell
    them apart."""
    heard = {}
    for n in nodes:
        if n.is_control() and not n.in_caption():
            heard.setdefault((n.name, n.role, n.description), []).append(n)
    return [same for same in heard.values() if len(same) > 1]


def focus_cycle(program):
    """Every object Tab brings the focus to, once round the screen."""
    stops = []
    current = program.focused()
    for _ in range(100):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        moved = wait_for_focus_change(program, current)
        if moved is None:
            break  # nothing else takes the focus
        current = moved
        if any(same(current, s) for s in stops):
            break
        stops.append(current)
    return stops


def wait_for_focus_change(program, before):
    # One stop that keeps the focus (a single focusable control) shows as no change at all.
    deadline = time.monotonic() + 3.0
    while time.monotonic() < deadline:
        now = program.focused()
        if now is not None and not same(now, before):
            return now
        time.sleep(0.05)
    return None


def unreachable_controls(nodes, stops):
    # A control is reached when the focus lands on it or inside it (a field's editor).
    reached = set()
    for stop in stops:
        node = stop
        while node is not None:
            reached.add(node.acc.path)
            node = node.parent
    return [n for n in nodes if n.is_control() and not n.in_caption() and n.acc.path not in reached]


def check_screen(program, title, name, role, shots, tab_reaches=()):
    """Problems on the screen shown once the control (name, role) is; Tab must also reach the
    controls named in tab_reaches, shown or not at first (the cards of a lazy list)."""
    nodes = program.settled(name, role)
    if shots:
        program.screenshot(os.path.join(shots, title.replace(" ", "-") + ".png"))
    problems = []
    unnamed = unnamed_controls(nodes)
    if unnamed:
        problems.append("%s: controls without a name:\n%s" % (title, "\n".join("  " + n.describe() for n in unnamed)))
    for same in alike_controls(nodes):
        problems.append("%s: controls announced alike:\n%s" % (title, "\n".join("  " + n.describe() for n in same)))
    stops = focus_cycle(program)
    after = program.nodes()
    missed = unreachable_controls(after, stops)
    if missed:
        problems.append("%s: Tab never brings the focus to:\n%s\nTab goes through:\n%s" % (
            title, "\n".join("  " + n.describe() for n in missed), "\n".join("  " + s.describe() for s in stops)))
    never = [n for n in tab_reaches if not any(s.name == n for s in stops)]
    if never:
        problems.append("%s: Tab never reaches %s" % (title, ", ".join(never)))
    return problems


def prepare_data(bin_dir, data):
    store = os.path.join(data, "localcloud")
    cloud = os.path.join(bin_dir, "velnor-cloud")
    subprocess.run([cloud, "add-user", EMAIL, "--data", store], input=(PASSWORD + "\n").encode(), check=True,
                   stdout=subprocess.DEVNULL)
    catalogue = {}
    for i, name in enumerate(["Computer Science", "Mechanical", "Civil"]):
        catalogue["notes/d%d" % i] = {"department": name, "bannerUrl": ""}
    for i, name in enumerate(["Quantitative", "Logical Reasoning"]):
        catalogue["Aptitude/c%d" % i] = {"course_name": name, "bannerUrl": ""}
    # More topics than the list shows at once, so Tab has to bring the later ones into view.
    for i in range(TOPICS):
        catalogue["Aptitude/c0/topics/t%02d" % i] = {"topic_name": "Topic %d" % i, "fileUrl": ""}
    path = os.path.join(data, "catalogue.json")
    with open(path, "w") as file:
        json.dump(catalogue, file)
    subprocess.run([cloud, "import", path, "--data", store], check=True, stdout=subprocess.DEVNULL)


def sign_in(program):
    program.settled("Password", pyatspi.ROLE_PASSWORD_TEXT)
    for name, role, text in (("Email", pyatspi.ROLE_TEXT, EMAIL), ("Password", pyatspi.ROLE_PASSWORD_TEXT, PASSWORD)):
        if not program.control(name, role).acc.queryEditableText().setTextContents(text):
            raise Failure("the %s field took no text" % name)
    program.press("Login", pyatspi.ROLE_PUSH_BUTTON)


def walk(program, shots):
    P = pyatspi
    # Each screen: a control that shows it has come up, then the way on to the next screen: controls
    # pressed once the screen they are on has settled, or a step of its own.
    screens = [
        ("landing page", "Continue with Email", P.ROLE_PUSH_BUTTON, [("Continue with Email", P.ROLE_PUSH_BUTTON)]),
        ("sign-in screen", "Password", P.ROLE_PASSWORD_TEXT, [("Register", P.ROLE_LINK)]),
        ("registration screen", "Repeat Password", P.ROLE_PASSWORD_TEXT,
         [("Login", P.ROLE_LINK), sign_in]),
        ("dashboard", "Computer Science", P.ROLE_PUSH_BUTTON, [("See All", P.ROLE_PUSH_BUTTON)]),
        ("see-all page", "Search...", P.ROLE_TEXT, [("Back", P.ROLE_PUSH_BUTTON), ("Quantitative", P.ROLE_PUSH_BUTTON)]),
        ("topics page", "Search Topics...", P.ROLE_TEXT, [("Back", P.ROLE_PUSH_BUTTON), ("Support", P.ROLE_PUSH_BUTTON)]),
        ("support page", "Submit Grievance", P.ROLE_PUSH_BUTTON, []),
    ]
    tab_reaches = {"topics page": ["Topic %d" % i for i in range(TOPICS)]}
    problems = []
    for title, name, role, onwards in screens:
        problems += check_screen(program, title, name, role, shots, tab_reaches.get(title, ()))
        for step in onwards:
            if callable(step):
                step(program)
            else:
                program.settled(*step)
                program.press(*step)
    return problems


def main():
    shots = None
    if len(sys.argv) == 3 and sys.argv[1] == "--screenshots":
        shots = sys.argv[2]
        os.makedirs(shots, exist_ok=True)
    bin_dir = os.environ["VELNOR_BIN_DIR"]
    with tempfile.TemporaryDirectory() as data:
        prepare_data(bin_dir, data)
        program = Program(bin_dir, data)
        try:
            program.connect()
            problems = walk(program, shots)
        except Failure as failure:
            problems = [str(failure)]
        finally:
            program.stop()
    for problem in problems:
        print("FAIL " + problem)
    print("%s" % ("PASS" if not problems else "%d screen check(s) failed" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
