#!/usr/bin/env python3
"""Listens to what a Windows program plays under Wine.

Runs the sound probe (gwcore/tests/sound/soundprobe_win32.cpp) once per
case while parec records the monitor of a PulseAudio null sink "kz", and
measures the loudest 50 ms of each recording (RMS of 16-bit samples, 0 to
32767). The sink belongs to a PulseAudio server of the check's own: the
server scripts/with-wine provides is shared by every test of the run, and
a game started by another test at the same time would be heard here.

  silence  the layer started, nothing played: the recording stays silent
  sound    the content tool's racket hit looped: heard well above the
           silence case's level in the same run (a loaded machine plays
           it choppily and quieter, but never as silence)
  tune     the content tool's tune looped: its level is reported, and the
           case fails only when the probe's calls did not answer as they
           should (whether the DirectMusic synthesiser sounds at all
           depends on the Wine at hand)

  soundcheck.py --runner WINE_RUN --probe PROBE.exe [--xml FILE] [--name NAME]
"""
import argparse
import array
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kzwine  # noqa: E402
from screenshot import write_xml  # noqa: E402

RATE = 22050
SILENT_BELOW = 30
# The played sound must stand this many times above the silence case's
# level, and at least above SILENT_BELOW.
HEARD_OVER_SILENCE = 4
# Only for the tune's report: what counts as plainly audible.
AUDIBLE_ABOVE = 1000


def loudest_window(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read()[: (os.path.getsize(path) // 2) * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    window = RATE * 2 // 20  # 50 ms of stereo
    loudest = 0.0
    for start in range(0, max(len(samples) - window, 0) + 1, window):
        chunk = samples[start:start + window]
        if chunk:
            loudest = max(loudest, math.sqrt(sum(s * s for s in chunk) / len(chunk)))
    return loudest


def start_server(folder):
    """Starts a private PulseAudio server with only the null sink "kz", as
    scripts/with-wine starts its own (kzwine.start_sound: one that fails
    says why); answers (the server's Popen, the environment that reaches
    it)."""
    runtime = os.path.join(folder, "pulse")
    server = kzwine.start_sound(runtime, os.path.join(folder, "pulse.log"))
    return server, dict(os.environ, PULSE_RUNTIME_PATH=runtime, PULSE_SERVER="unix:" + os.path.join(runtime, "native"))


def stop_server(server):
    server.terminate()
    try:
        server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def record_while(command, folder, name, env):
    """Runs `command` while recording the sink; (exit code, output, level)."""
    raw = os.path.join(folder, name + ".raw")
    with open(raw, "wb") as out:
        recorder = subprocess.Popen(
            ["parec", "--device=kz.monitor", "--format=s16le", "--rate=%d" % RATE,
             "--channels=2", "--raw", "--latency-msec=20"], stdout=out, env=env)
        time.sleep(0.3)
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=120, env=env)
        time.sleep(0.3)
        recorder.terminate()
        recorder.wait(timeout=10)
    return run.returncode, run.stdout.decode("utf-8", "replace"), loudest_window(raw)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--xml")
    parser.add_argument("--name", default="soundcheck")
    args = parser.parse_args()

    cases = []
    with tempfile.TemporaryDirectory() as folder:
        try:
            server, env = start_server(folder)
        except kzwine.ServerError as e:
            # No server is one failed case with its words, not a crash.
            print(e)
            cases = [("server", str(e))]
        else:
            try:
                cases = check_cases(args, folder, env)
            finally:
                stop_server(server)
    if args.xml:
        write_xml(args.xml, args.name, cases)
    failed = [case for case, failure in cases if failure]
    print("%d passed, %d failed" % (len(cases) - len(failed), len(failed)))
    return 1 if failed else 0


def check_cases(args, folder, env):
    """Plays each case into the private sink; (case, failure or None) each."""
    cases = []
    silence = 0.0
    for mode, milliseconds in (("silence", 1500), ("sound", 1500), ("tune", 3000)):
        code, output, level = record_while([args.runner, args.probe, mode, str(milliseconds)],
                                           folder, mode, env)
        print("%s: probe exit %d, loudest 50 ms RMS %.1f" % (mode, code, level))
        failure = None
        if code != 0:
            failure = "the probe's calls failed (exit %d):\n%s" % (code, output)
        elif mode == "silence" and level >= SILENT_BELOW:
            failure = "a recording without a play reached RMS %.1f" % level
        elif mode == "sound" and level <= max(SILENT_BELOW, HEARD_OVER_SILENCE * silence):
            failure = "the played sound reached only RMS %.1f (silence: %.1f)" % (level, silence)
        elif mode == "tune":
            print("tune: %s" % ("audible" if level > AUDIBLE_ABOVE else
                                "heard faintly" if level >= SILENT_BELOW else "silent"))
        if mode == "silence":
            silence = level
        if failure:
            print(failure)
        cases.append((mode, failure))
    return cases


if __name__ == "__main__":
    sys.exit(main())
