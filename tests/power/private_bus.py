#!/usr/bin/python3
'''Runs one test command against a throw-away system bus, never the machine's.

  private_bus.py --mock answering|silent -- COMMAND [ARG...]
      a private dbus-daemon with the logind mock (tests/mocks/logind_template.py) on
      it, started and waited for until it owns org.freedesktop.login1
  private_bus.py --mock answering --restartable -- COMMAND [ARG...]
      the same; a SIGUSR1 to this script stops the daemon and the mock and starts them
      again on the same address (the command sees its bus go away and come back)
  private_bus.py --silent-socket -- COMMAND [ARG...]
      no daemon: a unix socket that accepts connections and never says a word

COMMAND runs with DBUS_SYSTEM_BUS_ADDRESS set to that bus; its exit code is ours.
Everything started here is stopped again, whatever happens.
'''

import argparse
import contextlib
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
TEMPLATE = HERE.parent / 'mocks' / 'logind_template.py'
CONFIG = HERE / 'private_bus.conf'
PYTHON = '/usr/bin/python3'
START_TIMEOUT_S = 15
COMMAND_TIMEOUT_S = 75


def read_line(pipe, timeout_s):
    ready, _, _ = select.select([pipe], [], [], timeout_s)
    if not ready:
        raise RuntimeError('dbus-daemon printed no address in time')
    return pipe.readline().decode().strip()


def start_daemon(workdir, started):
    daemon = subprocess.Popen(
        ['dbus-daemon', f'--config-file={CONFIG}', f'--address=unix:path={workdir}/bus',
         '--print-address', '--nofork'],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    started.append(daemon)
    address = read_line(daemon.stdout, START_TIMEOUT_S)
    if not address:
        raise RuntimeError('dbus-daemon did not start')
    return address


def start_mock(address, silent, started):
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address)
    mock = subprocess.Popen(
        [PYTHON, '-m', 'dbusmock', '--system', '--template', str(TEMPLATE),
         '-p', json.dumps({'silent': silent})],
        env=env, stdout=subprocess.DEVNULL)
    started.append(mock)

    import dbus  # pylint: disable=import-outside-toplevel
    bus = dbus.bus.BusConnection(address)
    deadline = time.monotonic() + START_TIMEOUT_S
    while not bus.name_has_owner('org.freedesktop.login1'):
        if mock.poll() is not None:
            raise RuntimeError(f'the logind mock exited with {mock.returncode}')
        if time.monotonic() > deadline:
            raise RuntimeError('the logind mock did not claim org.freedesktop.login1 in time')
        time.sleep(0.05)
    bus.close()


def start_silent_socket(workdir):
    path = f'{workdir}/silent'
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    held = []

    def accept_and_hold():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            held.append(connection)

    threading.Thread(target=accept_and_hold, daemon=True).start()
    return f'unix:path={path}'


def stop(processes):
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser()
    situation = parser.add_mutually_exclusive_group(required=True)
    situation.add_argument('--mock', choices=['answering', 'silent'])
    situation.add_argument('--silent-socket', action='store_true')
    parser.add_argument('--restartable', action='store_true')
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ['--'] else args.command
    if not command:
        parser.error('no command given')

    workdir = tempfile.mkdtemp(prefix='quellor-power-bus-')
    started = []
    try:
        if args.silent_socket:
            address = start_silent_socket(workdir)
        else:
            address = start_daemon(workdir, started)
            start_mock(address, args.mock == 'silent', started)
        if args.restartable:
            address = f'unix:path={workdir}/bus'  # without the guid: the next daemon has another

            def restart(*_):
                # A second SIGUSR1 while this one is still starting the bus waits for it:
                # run nested, it would stop the daemon this one is still talking to.
                signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
                try:
                    stop(started)
                    started.clear()
                    with contextlib.suppress(FileNotFoundError):
                        os.unlink(f'{workdir}/bus')
                    start_mock(start_daemon(workdir, started), args.mock == 'silent', started)
                finally:
                    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGUSR1})
            signal.signal(signal.SIGUSR1, restart)
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address)
        env.pop('XDG_SESSION_ID', None)  # the tests set it where they want it
        child = subprocess.Popen(command, env=env)
        try:
            return child.wait(timeout=COMMAND_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            print(f'private_bus: {command[0]} did not finish in {COMMAND_TIMEOUT_S} s', file=sys.stderr)
            return 1
    except RuntimeError as e:
        print(f'private_bus: {e}', file=sys.stderr)
        return 1
    finally:
        stop(started)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
