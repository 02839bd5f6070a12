#!/usr/bin/env python3
"""Checks the Debian package built from a build tree, and the tree `cmake --install` lays out.

Run by ctest, one test class per test: `package_test.py ClassName`. The build tree comes from the
environment: WICKERLANE_BUILD_DIR, WICKERLANE_PACKAGE_DIR (where the .deb is made),
WICKERLANE_VERSION and WICKERLANE_FIXTURE_CLIENT.

The package always installs under /usr, whatever prefix the build was configured with. The test
that installs it with apt and purges it again runs only as root (as CI does) and only when no
Wickerlane package is installed already, and leaves the package set as it found it.
"""

import gzip
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

BUILD_DIR = Path(os.environ.get("WICKERLANE_BUILD_DIR", "."))
PACKAGE_DIR = Path(os.environ.get("WICKERLANE_PACKAGE_DIR", "package"))
VERSION = os.environ.get("WICKERLANE_VERSION", "")
FIXTURE_CLIENT = os.environ.get("WICKERLANE_FIXTURE_CLIENT", "")

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Every file the package installs, relative to the prefix.
EXPECTED_FILES = {
    "bin/wickerlane",
    "libexec/wickerlane/wickerlane-http-get",
    "share/applications/dev.wickerlane.Wickerlane.desktop",
    "share/metainfo/dev.wickerlane.Wickerlane.metainfo.xml",
    "share/icons/hicolor/scalable/apps/wickerlane.svg",
    *{f"share/icons/hicolor/{n}x{n}/apps/wickerlane.png" for n in ICON_SIZES},
    "share/wickerlane/help.html",
    "share/wickerlane/help.css",
    "share/wickerlane/help.de.html",
    "share/wickerlane/help.fr.html",
    "share/wickerlane/translations/wickerlane_de.qm",
    "share/wickerlane/translations/wickerlane_fr.qm",
    "share/man/man1/wickerlane.1.gz",
    "share/doc/wickerlane/copyright",
    "share/doc/wickerlane/changelog.gz",
    # The GNOME Shell extension that lets Wickerlane watch on a GNOME Wayland session.
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/metadata.json",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/extension.js",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/inputSequence.js",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/managedWindows.js",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/statusIcon.js",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/windowWatcher.js",
    "share/gnome-shell/extensions/wickerlane@wickerlane.dev/dev.wickerlane.WindowWatcher1.xml",
}

# How long to wait for one awaited event (a process reporting it is ready, a line of output).
EVENT_TIMEOUT = 30.0


def png_size(path):
    """(width, height) from a PNG's header."""
    header = Path(path).read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def run(argv, **kwargs):
    """Runs a command to its end; its output is kept for the failure message."""
    return subprocess.run(argv, capture_output=True, text=True, timeout=300, **kwargs)


def under_prefix(relative):
    return "usr/" + relative


def architecture():
    return run(["dpkg", "--print-architecture"]).stdout.strip()


def package_file():
    return PACKAGE_DIR / f"wickerlane_{VERSION}_{architecture()}.deb"


def control_field(field):
    result = run(["dpkg-deb", "-f", str(package_file()), field])
    return result.stdout.strip()


def package_names(relation_field):
    """The package names of a Depends-style field, each alternative group as a list."""
    groups = []
    for group in relation_field.split(","):
        names = [re.sub(r"[\s(].*$", "", a.strip()).split(":")[0] for a in group.split("|")]
        if any(names):
            groups.append([n for n in names if n])
    return groups


def owners(paths):
    """The installed packages that own each path, as a dict; paths nobody owns are left out."""
    found = {}

    def query(candidates):
        if not candidates:
            return
        result = run(["dpkg-query", "-S", *candidates])
        for line in result.stdout.splitlines():
            packages, _, path = line.partition(": ")
            found[path] = {p.strip().split(":")[0] for p in packages.split(",")}

    query(sorted(paths))
    # With a merged /usr, dpkg knows many libraries by their /lib name only.
    aliases = {"/" + p[len("/usr/"):]: p for p in paths if p not in found and p.startswith("/usr/lib")}
    query(sorted(aliases))
    return {aliases.get(path, path): packages for path, packages in found.items()}


def installed_packages():
    """Name -> (dependency groups, provided names, whether every Debian system has it)."""
    result = run(["dpkg-query", "-W", "-f",
                  "${Package}\t${db:Status-Status}\t${Essential}\t${Priority}\t"
                  "${Pre-Depends}, ${Depends}\t${Provides}\n"])
    packages = {}
    for line in result.stdout.splitlines():
        name, status, essential, priority, depends, provides = line.split("\t")
        if status != "installed":
            continue
        base = essential == "yes" or priority == "required"
        packages[name] = (package_names(depends), [g[0] for g in package_names(provides)], base)
    return packages


def dependency_closure(groups):
    """The installed packages that installing something with these Depends brings onto a minimal
    Debian system: the base system, then every alternative that is installed, recursively."""
    packages = installed_packages()
    providers = {}
    for name, (_, provides, _) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, set()).add(name)

    closure = set()
    pending = [name for name, (_, _, base) in packages.items() if base]
    pending += [name for group in groups for name in group]
    while pending:
        name = pending.pop()
        for candidate in {name} | providers.get(name, set()):
            if candidate in packages and candidate not in closure:
                closure.add(candidate)
                pending += [n for group in packages[candidate][0] for n in group]
    return closure


def installed_packages_set():
    result = run(["dpkg-query", "-W", "-f", "${Package}\t${db:Status-Status}\n"])
    return {line.split("\t")[0] for line in result.stdout.splitlines()
            if line.endswith("\tinstalled")}


def extract(deb, root):
    result = run(["dpkg", "-x", str(deb), str(root)])
    if result.returncode != 0:
        raise AssertionError(f"dpkg -x failed: {result.stderr}")


class LineReader:
    """The stdout of a child, line by line, with a deadline on every wait."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.buffer = b""
        self.lines = []

    def wait_for(self, matches, timeout=EVENT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\n", 1)
                line = raw.decode(errors="replace")
                self.lines.append(line)
                if matches(line):
                    return line
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 65536)
            if not chunk:
                return None
            self.buffer += chunk


class PrivateDesktop:
    """Xvfb, Openbox and a temporary home, torn down in reverse order."""

    def __init__(self):
        self.home = Path(tempfile.mkdtemp(prefix="wickerlane-package-"))
        self.processes = []
        for sub in (".config/wickerlane", ".local/share", "system-data", "runtime"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        (self.home / "runtime").chmod(0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_DATA_DIRS": str(self.home / "system-data"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "LANG": "C.UTF-8",
        }
        for passed in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if passed in os.environ:
                self.env[passed] = os.environ[passed]
        try:
            self._start_xvfb()
            self._start_openbox()
        except BaseException:
            self.close()
            raise

    def start(self, argv, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, **kwargs)
        self.processes.append(process)
        return process

    def _start_xvfb(self):
        ready_read, ready_write = os.pipe()
        try:
            self.start(["Xvfb", "-displayfd", str(ready_write), "-screen", "0", "1280x800x24",
                        "-nolisten", "tcp"], pass_fds=[ready_write], stderr=subprocess.DEVNULL)
            os.close(ready_write)
            ready_write = -1
            display = LineReader(os.fdopen(ready_read, "rb", closefd=False)).wait_for(bool)
        finally:
            if ready_write >= 0:
                os.close(ready_write)
            os.close(ready_read)
        if not display:
            raise AssertionError("Xvfb did not report its display")
        self.env["DISPLAY"] = ":" + display.strip()
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def _start_openbox(self):
        # Openbox runs its startup command once it manages windows; the command writes to a FIFO.
        fifo = self.home / "openbox-ready"
        os.mkfifo(fifo, 0o600)
        ready = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            env = {k: v for k, v in self.env.items() if k != "XDG_DATA_DIRS"}  # for its theme
            self.start(["openbox", "--sm-disable", "--startup", f"sh -c 'echo ready > \"{fifo}\"'"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not select.select([ready], [], [], EVENT_TIMEOUT)[0]:
                raise AssertionError("Openbox did not start")
        finally:
            os.close(ready)

    def wait_until_managed(self, window):
        spy = self.start(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], stdout=subprocess.PIPE)
        try:
            listed = LineReader(spy.stdout).wait_for(lambda line: re.search(
                rf"\b{window}\b", line) is not None)
        finally:
            spy.kill()
            spy.wait()
        if not listed:
            raise AssertionError(f"Openbox never managed window {window}")

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout):
                if stream:
                    stream.close()
        shutil.rmtree(self.home, ignore_errors=True)


class BuiltPackage(unittest.TestCase):
    """Builds the package from the build tree; the other package checks read what it leaves."""

    def test_cpack_builds_exactly_one_debian_package(self):
        shutil.rmtree(PACKAGE_DIR, ignore_errors=True)
        result = run(["cpack", "-G", "DEB", "-B", str(PACKAGE_DIR),
                      "--config", str(BUILD_DIR / "CPackConfig.cmake")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual([p.name for p in PACKAGE_DIR.glob("*.deb")], [package_file().name])
        self.assertEqual(control_field("Package"), "wickerlane")
        self.assertEqual(control_field("Version"), VERSION)


class PackageContents(unittest.TestCase):

    def test_lists_exactly_the_installed_files_owned_by_root(self):
        listing = run(["dpkg-deb", "-c", str(package_file())])
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files, directories = {}, set()
        for line in listing.stdout.splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            path = path.removeprefix("./").rstrip("/")
            if mode.startswith("d"):
                directories.add(path)
            else:
                files[path] = mode
        self.assertEqual(set(files), {under_prefix(f) for f in EXPECTED_FILES})
        for path, mode in files.items():
            programs = {under_prefix("bin/wickerlane"),
                        under_prefix("libexec/wickerlane/wickerlane-http-get")}
            wanted = "-rwxr-xr-x" if path in programs else "-rw-r--r--"
            self.assertEqual(mode, wanted, path)
        # No directory of its own that stays empty.
        parents = {str(p) for f in files for p in Path(f).parents if str(p) != "."}
        self.assertEqual(directories - {""}, parents)

    def test_launcher_icon_and_manual_are_well_formed(self):
        with tempfile.TemporaryDirectory() as root:
            extract(package_file(), root)
            base = Path(root) / "usr"

            launcher = base / "share/applications/dev.wickerlane.Wickerlane.desktop"
            validation = run(["desktop-file-validate", str(launcher)])
            self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
            entry = dict(line.split("=", 1) for line in launcher.read_text().splitlines()
                         if "=" in line)
            self.assertEqual(entry["Exec"].split()[0], "wickerlane")  # found on PATH
            icon = base / f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg"
            self.assertTrue(icon.is_file(), f"no icon named {entry['Icon']}")
            svg = ElementTree.parse(icon).getroot()
            self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
            _, _, width, height = svg.attrib["viewBox"].split()
            self.assertEqual(width, height, "hicolor icons are square")
            for size in ICON_SIZES:
                picture = base / f"share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png"
                self.assertEqual(png_size(picture), (size, size), picture)

            manual = run(f"zcat '{base}/share/man/man1/wickerlane.1.gz' | "
                         "groff -man -Tutf8 -ww -z", shell=True)
            self.assertEqual((manual.returncode, manual.stderr), (0, ""))
            source = run(["zcat", str(base / "share/man/man1/wickerlane.1.gz")]).stdout
            self.assertIn(f'"Wickerlane {VERSION}"', source.splitlines()[0])


class PackageLint(unittest.TestCase):
    """What Debian's own tools say about the package and its metadata."""

    def test_lintian_finds_no_error_and_no_warning(self):
        result = run(["lintian", "--fail-on", "error,warning", "--no-tag-display-limit",
                      str(package_file())])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")

    def test_metadata_is_valid_and_names_this_version(self):
        with tempfile.TemporaryDirectory() as root:
            extract(package_file(), root)
            base = Path(root) / "usr/share"
            metainfo = base / "metainfo/dev.wickerlane.Wickerlane.metainfo.xml"
            validation = run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)])
            self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
            component = ElementTree.parse(metainfo).getroot()
            self.assertEqual(component.find("launchable").text,
                             "dev.wickerlane.Wickerlane.desktop")
            self.assertEqual(component.find("releases/release").attrib["version"], VERSION)

            changelog = gzip.decompress((base / "doc/wickerlane/changelog.gz").read_bytes())
            self.assertRegex(changelog.decode().splitlines()[0],
                             rf"^wickerlane \({re.escape(VERSION)}\) ")
            copyright_text = (base / "doc/wickerlane/copyright").read_text()
            self.assertIn("License: Expat", copyright_text)


class InstalledPackage(unittest.TestCase):
    """apt installs the package, the program runs from /usr, and a purge takes it all away."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("installs into the system: runs as root only (as in CI)")
        if installed_packages_set() & {"wickerlane"}:
            raise unittest.SkipTest("a Wickerlane package is installed already; it stays untouched")

    def test_installs_runs_from_usr_and_purges_without_a_trace(self):
        before = installed_packages_set()
        apt = ["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-q"]
        try:
            result = run([*apt, "install", "--no-install-recommends", str(package_file().resolve())],
                         env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            listed = set(run(["dpkg-query", "-L", "wickerlane"]).stdout.split())
            self.assertEqual({p for p in listed if not Path(p).is_dir()},
                             {"/usr/" + f for f in EXPECTED_FILES})

            version = run(["/usr/bin/wickerlane", "--version"])
            self.assertEqual(version.stdout, f"wickerlane {VERSION}\n", version.stderr)
            # Its data is found beside it: the German help comes from /usr/share/wickerlane.
            german = run(["/usr/bin/wickerlane", "--help"],
                         env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LANGUAGE": "de"})
            self.assertTrue(german.stdout.startswith("Aufruf: wickerlane [Optionen]"),
                            german.stdout + german.stderr)
        finally:
            purge = run([*apt, "purge", "wickerlane"],
                        env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
            brought = installed_packages_set() - before
            if brought:
                run([*apt, "purge", *sorted(brought)],
                    env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        self.assertEqual(purge.returncode, 0, purge.stdout + purge.stderr)
        self.assertEqual(installed_packages_set(), before)
        for relative in EXPECTED_FILES:
            self.assertFalse(Path("/usr", relative).exists(), relative)
        self.assertFalse(Path("/usr/share/wickerlane").exists())


class PackageDependencies(unittest.TestCase):

    def test_depends_on_every_library_the_binary_links(self):
        depends = package_names(control_field("Depends"))
        named = {name for group in depends for name in group}
        for name in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6svg6", "libxcb1",
                     "libc6", "libstdc++6"):
            self.assertIn(name, named)
        for prefix in ("libcurl", "libglib2.0", "libutf8proc"):
            self.assertTrue(any(n.startswith(prefix) for n in named), f"no {prefix}* in {named}")
        self.assertFalse([n for n in named if n.endswith("-dev")], "development packages")

        # Independently of dpkg-shlibdeps: the owners of the libraries the binary names, as the
        # loader resolves them.
        binary = str(BUILD_DIR / "wickerlane")
        needed = re.findall(r"NEEDED\s+(\S+)", run(["objdump", "-p", binary]).stdout)
        resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", binary]).stdout, re.M))
        self.assertTrue(needed)
        self.assertEqual(set(needed) - set(resolved), set(), "libraries the loader cannot find")
        libraries = {os.path.realpath(resolved[soname]) for soname in needed}
        owned = owners(libraries)
        self.assertEqual(set(owned), libraries, "libraries no package owns")
        for path, packages in owned.items():
            self.assertTrue(packages & named, f"{path} comes from {packages}, not a dependency")

    def test_apt_can_install_it(self):
        result = run(["apt-get", "install", "--simulate", "-o", "Debug::NoLocking=true",
                      str(package_file().resolve())])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, rf"(?m)^Inst wickerlane .*{re.escape(VERSION)}")


class PackagedProgram(unittest.TestCase):
    """The program as the package installs it, extracted into a temporary root."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="wickerlane-root-")
        extract(package_file(), cls.root)
        cls.binary = Path(cls.root) / under_prefix("bin/wickerlane")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_reports_its_version(self):
        result = run([str(self.binary), "--version"])
        self.assertEqual((result.returncode, result.stdout), (0, f"wickerlane {VERSION}\n"),
                         result.stderr)

    def test_finds_its_translations_beside_itself_wherever_it_lies(self):
        result = run([str(self.binary), "--help"],
                     env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LANGUAGE": "fr"})
        self.assertTrue(result.stdout.startswith("Utilisation : wickerlane [options]"),
                        result.stdout + result.stderr)

    def test_runs_on_a_desktop_with_only_what_its_relations_bring(self):
        desktop = PrivateDesktop()
        try:
            self._run_and_check_mapped_files(desktop)
        finally:
            desktop.close()

    def _run_and_check_mapped_files(self, desktop):
        # Switched on, and the update check pointed at a closed loopback port.
        settings = {"remoteConfigURL": "http://127.0.0.1:9/remote-config.json", "isEnabled": True}
        (desktop.home / ".config/wickerlane/defaults.json").write_text(json.dumps(settings))

        client = desktop.start([FIXTURE_CLIENT, "--class", "Sentinel"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
        mapped = LineReader(client.stdout).wait_for(lambda line: line.startswith("mapped "))
        self.assertIsNotNone(mapped, "the fixture client mapped no window")
        desktop.wait_until_managed(mapped.split()[1])

        stderr_path = desktop.home / "wickerlane.stderr"
        with open(stderr_path, "wb") as stderr:
            program = desktop.start([str(self.binary)], stdout=subprocess.PIPE, stderr=stderr)
        output = LineReader(program.stdout)
        # Tracking starts after the images, the tray icon and the menu: all of Qt's plugins that
        # a start needs are loaded by then.
        tracking = output.wait_for(
            lambda line: line == "DEBUG: Observing close button for app 'Sentinel'")
        self.assertIsNotNone(tracking, "\n".join(output.lines) + stderr_path.read_text())

        maps = Path(f"/proc/{program.pid}/maps").read_text()
        mapped_files = {os.path.realpath(m) for m in re.findall(r"\s(/\S+)$", maps, re.M)}
        shared = {p for p in mapped_files
                  if re.search(r"\.so(\.|$)", p) or p.startswith("/usr/share/fonts/")}
        self.assertTrue(any("libqxcb" in p for p in shared), "Qt's X11 plugin is not loaded")

        owned = owners(shared)
        self.assertEqual(set(), shared - set(owned), "files no package owns")
        # apt installs what a package recommends by default; optional libraries go there.
        closure = dependency_closure(package_names(control_field("Depends")) +
                                     package_names(control_field("Recommends")))
        missing = {p: packages for p, packages in owned.items() if not packages & closure}
        self.assertEqual({}, missing, "loaded from packages Depends and Recommends do not bring")

        program.send_signal(signal.SIGTERM)
        self.assertIsNotNone(program.wait(timeout=EVENT_TIMEOUT))
        client.stdin.close()


class InstallTree(unittest.TestCase):

    def test_cmake_install_lays_out_the_same_files(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run(["cmake", "--install", str(BUILD_DIR), "--prefix", prefix])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            files = {str(p.relative_to(prefix)) for p in Path(prefix).rglob("*") if not p.is_dir()}
            self.assertEqual(files, EXPECTED_FILES)
            self.assertTrue(os.access(Path(prefix) / "bin/wickerlane", os.X_OK))


if __name__ == "__main__":
    unittest.main(verbosity=2)
