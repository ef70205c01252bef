#!/usr/bin/env python3
"""A user install from the release archive, updated to the next signed release.

Builds the release archive with cpack, installs it with `nixora --install-user`
into a temporary HOME, serves a newer release (signed with a key made here and
given to the program through the "UpdatePublicKey" setting) from 127.0.0.1,
runs `nixora --update`, starts the new version and finally removes the install
with `--uninstall-user`, which must leave the HOME as it was.

    user_install_update.py BUILD_DIR SOURCE_DIR
"""
import ctypes
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile
import tempfile
import threading

BUILD, SOURCE = map(pathlib.Path, sys.argv[1:3])
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(args, env, **kwargs):
    result = subprocess.run([str(a) for a in args], env=env, capture_output=True, text=True, timeout=120, **kwargs)
    print(f"$ {' '.join(map(str, args))} -> {result.returncode}\n{result.stdout}{result.stderr}", flush=True)
    return result


def tree(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*"))


def pack(prefix, archive):
    with tarfile.open(archive, "w:gz") as tar:
        for name in ("bin", "lib", "share"):
            tar.add(prefix / name, arcname=name)


def bumped(version):
    parts = version.split(".")
    parts[-1] = str(int(parts[-1]) + 1)
    return ".".join(parts)


def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(folder))
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="nixora-user-install-"))
    try:
        home = work / "home"
        home.mkdir()
        runtime = work / "run"
        runtime.mkdir(mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime), QT_QPA_PLATFORM="offscreen", LANG="C", LC_ALL="C")

        # The release archive, as a release is made.
        packed = run(["cpack", "-G", "TGZ", "--config", BUILD / "CPackConfig.cmake", "-B", work / "pack"], env)
        archives = list((work / "pack").glob("nixora-*-linux-x86_64.tar.gz"))
        check(packed.returncode == 0 and len(archives) == 1, "cpack makes one release archive")
        if failures:
            return
        release = work / "release"
        with tarfile.open(archives[0]) as tar:
            tar.extractall(release)
        check((release / "bin/nixora").is_file() and (release / "share/nixora/Info.plist").is_file(),
              "the archive holds bin/nixora and the version file at its top")
        check((release / "lib/nixora/libnixora-vips.so").is_file(), "the archive holds the libvips module")
        def finds_image_module(program):
            # Looked up beside the real executable (links resolved), as the program does.
            module = pathlib.Path(os.path.realpath(program)).parent.parent / "lib/nixora/libnixora-vips.so"
            try:
                return hasattr(ctypes.CDLL(str(module)), "nixora_vips_api")
            except OSError:
                return False
        version = run([release / "bin/nixora", "--version"], env).stdout.split()[-1]

        before = tree(home)
        installed = run([release / "bin/nixora", "--install-user"], env)
        check(installed.returncode == 0, "--install-user succeeds")
        base = home / ".local/opt/nixora"
        check(os.readlink(base / "current") == f"versions/{version}", "current points at the installed version")
        for program in ("nixora", "nixora-cli"):
            link = home / ".local/bin" / program
            check(link.is_symlink() and link.resolve() == (base / "versions" / version / "bin" / program).resolve(),
                  f"~/.local/bin/{program} leads into the install")
        share = home / ".local/share"
        entry = (share / "applications/app.nixora.Nixora.desktop").read_text()
        check(f"Exec={base}/current/bin/nixora -- %F" in entry, "the desktop entry starts the installed program")
        check((share / "icons/hicolor/scalable/apps/app.nixora.Nixora.svg").resolve().is_file(),
              "the icon is in the user's icon folder")
        check(f"Exec={base}/current/bin/nixora --context-menu" in (share / "nemo/actions/nixora.nemo_action").read_text(),
              "the file-manager action starts the installed program")
        desktop_validate = shutil.which("desktop-file-validate")
        if desktop_validate:
            check(run([desktop_validate, share / "applications/app.nixora.Nixora.desktop"], env).returncode == 0,
                  "the installed desktop entry is valid")
        started = run([home / ".local/bin/nixora", "--version"], env)
        check(started.stdout.strip() == f"Nixora {version}", "the installed program runs")
        check(finds_image_module(home / ".local/bin/nixora-cli"), "the installed nixora-cli finds its libvips module")

        # The next release and its signed feed.
        newer = bumped(version)
        next_prefix = work / "next"
        shutil.copytree(release, next_prefix, symlinks=True)
        plist = next_prefix / "share/nixora/Info.plist"
        plist.write_text(plist.read_text().replace(f"<string>{version}</string>", f"<string>{newer}</string>"))
        site = work / "site"
        site.mkdir()
        pack(next_prefix, site / f"nixora-{newer}.tar.gz")
        key = work / "release-key.pem"
        other_key = work / "other-key.pem"
        for k in (key, other_key):
            subprocess.run(["/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", str(k)], check=True)
        sign = SOURCE / "scripts/sign-release"
        public = subprocess.run([sys.executable, str(sign), "--public-key", str(key)], check=True,
                                capture_output=True, text=True).stdout.strip()
        server = serve(site)
        port = server.server_address[1]
        url = f"http://127.0.0.1:{port}/nixora-{newer}.tar.gz"

        def publish(signing_key, *extra):
            feed = subprocess.run([sys.executable, str(sign), str(signing_key), str(site / f"nixora-{newer}.tar.gz"),
                                   url, *extra], check=True, capture_output=True, text=True).stdout
            (site / "latest.json").write_text(feed)

        settings = home / ".config/nixora/org.nixora.Nixora.json"
        settings.parent.mkdir(parents=True)
        settings.write_text(json.dumps({"UpdateFeedURL": f"http://127.0.0.1:{port}/latest.json",
                                        "UpdatePublicKey": public}))

        # Refusals first: nothing may change.
        publish(other_key)
        forged = run([home / ".local/bin/nixora", "--update"], env)
        check(forged.returncode == 1 and "not signed" in forged.stderr, "a feed signed by another key is refused")
        publish(key, "--version", "0.0.1")
        rolled_back = run([home / ".local/bin/nixora", "--update"], env)
        check(rolled_back.returncode == 0 and "latest" in rolled_back.stdout, "an older signed release is not taken")
        check(os.readlink(base / "current") == f"versions/{version}", "refused feeds leave the install as it was")

        publish(key)
        updated = run([home / ".local/bin/nixora", "--update"], env)
        check(updated.returncode == 0 and f"v{newer} has been installed" in updated.stdout, "--update installs")
        check(os.readlink(base / "current") == f"versions/{newer}", "current is switched to the new version")
        check((base / "versions" / version / "bin/nixora").is_file(), "the previous version is kept")
        restarted = run([home / ".local/bin/nixora", "--version"], env)
        check(restarted.stdout.strip() == f"Nixora {newer}", "the new version starts")
        check(finds_image_module(home / ".local/bin/nixora-cli"), "the new version finds its libvips module")
        again = run([home / ".local/bin/nixora", "--update"], env)
        check(again.returncode == 0 and "latest" in again.stdout, "the new version is up to date")
        server.shutdown()

        removed = run([home / ".local/bin/nixora", "--uninstall-user"], env)
        check(removed.returncode == 0, "--uninstall-user succeeds")
        # What the test itself wrote (the settings) goes; everything else must be as before the install.
        shutil.rmtree(home / ".config")
        left = [p for p in tree(home) if p not in before]
        check(not left, "nothing is left behind: " + ", ".join(left))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
if failures:
    sys.exit(f"{len(failures)} check(s) failed")
