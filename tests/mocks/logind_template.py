'''logind as Quellor's power layer uses it, for tests on a private bus.

Serves org.freedesktop.login1.Manager (PowerOff, Reboot, Halt, Suspend, Hibernate with
(b), their ...WithFlags with (t), the Can... questions, GetSession, GetSessionByPID) and
one session object with Terminate. Unlike dbusmock's own logind template, every method
compares the signature of the message on the wire with logind's and answers
org.freedesktop.DBus.Error.InvalidArgs on a mismatch: PowerOff(u 1) fails here as it
does on logind instead of passing as PowerOff(true).

Run with: /usr/bin/python3 -m dbusmock --system --template tests/mocks/logind_template.py
          [-p '{"silent": true, "session_id": "quellor1"}']
and DBUS_SYSTEM_BUS_ADDRESS pointing at a private bus.

Parameters:
  session_id  id of the one session (default "quellor1"); GetSession() knows only it,
              GetSessionByPID() gives it for any pid.
  silent      true: logind methods are received and recorded but never answered.
              (Peer.Ping is answered by libdbus itself, silent or not.)
  answer_after_ms
              logind methods are answered that long after they arrive (default 0: at once)

Added to org.freedesktop.DBus.Mock on /org/freedesktop/login1:
  GetWireCalls() -> aas   every logind call received, oldest first, as
                          [path, interface, member, signature, argument...]; booleans
                          as "true"/"false", numbers in decimal
  ClearWireCalls()
  SetRefusing(b)          true: power requests and Terminate answer AccessDenied
'''

import os

import dbus
import dbus.service
from gi.repository import GLib

from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.freedesktop.login1'
MAIN_OBJ = '/org/freedesktop/login1'
MAIN_IFACE = 'org.freedesktop.login1.Manager'
SESSION_IFACE = 'org.freedesktop.login1.Session'
SYSTEM_BUS = True

INVALID_ARGS = 'org.freedesktop.DBus.Error.InvalidArgs'
ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied'

# Loaded before dbusmock connects: never claim logind's name on the machine's own bus.
_address = os.environ.get('DBUS_SYSTEM_BUS_ADDRESS', '')
if not _address or '/run/dbus/' in _address:
    raise SystemExit('logind_template: DBUS_SYSTEM_BUS_ADDRESS must name a private test bus')

_state = {'silent': False, 'refusing': False, 'answer_after_ms': 0, 'calls': []}


def _text(value):
    if isinstance(value, dbus.Boolean):
        return 'true' if value else 'false'
    return str(value)


def _session_path(session_id):
    # logind's object-path escaping: anything but [A-Za-z0-9] becomes _xx
    escaped = ''.join(c if c.isascii() and c.isalnum() else f'_{ord(c):02x}' for c in session_id)
    return dbus.ObjectPath('/org/freedesktop/login1/session/' + (escaped or '_'))


def _export(obj, interface, name, in_sig, out_sig, answer):
    '''Adds method name to obj; answer(*args) gives the reply value or raises.

    dbus-python would reject a wrong number of arguments itself, with its own error and
    before anything is recorded, if the method had one parameter per argument; so the
    handler takes whatever comes and checks the message's signature.
    '''

    def handler(self, *args, **keywords):
        message, reply, error = keywords['message'], keywords['reply'], keywords['error']
        signature = message.get_signature() or ''
        _state['calls'].append([message.get_path(), message.get_interface() or '', name, signature] +
                               [_text(a) for a in args])
        if _state['silent']:
            return
        def answer_now():
            _answer(in_sig, out_sig, signature, name, args, answer, reply, error)
            return False  # once
        if _state['answer_after_ms'] > 0:
            GLib.timeout_add(_state['answer_after_ms'], answer_now)
        else:
            answer_now()

    handler.__name__ = name
    handler = dbus.service.method(interface, out_signature=out_sig)(handler)
    # set by hand: dbus-python's decorator wants named parameters for these
    handler._dbus_in_signature = in_sig
    handler._dbus_args = [f'arg{i}' for i in range(len(tuple(dbus.Signature(in_sig))))]
    handler._dbus_message_keyword = 'message'
    handler._dbus_async_callbacks = ('reply', 'error')
    # where dbusmock's method lookup finds per-object methods
    obj.methods.setdefault(interface, {})[name] = (in_sig, out_sig, '', handler)


def _answer(in_sig, out_sig, signature, name, args, answer, reply, error):
    '''Replies to one call: an error for a wrong signature, else what answer() gives.'''
    if signature != in_sig:
        error(dbus.exceptions.DBusException(f'{name} takes ({in_sig}), not ({signature})',
                                            name=INVALID_ARGS))
        return
    try:
        value = answer(*args)
    except dbus.exceptions.DBusException as e:
        error(e)
        return
    if out_sig:
        reply(value)
    else:
        reply()


def _request(*_):
    if _state['refusing']:
        raise dbus.exceptions.DBusException('refused by the test', name=ACCESS_DENIED)


def load(mock, parameters):
    _state['silent'] = bool(parameters.get('silent', False))
    _state['answer_after_ms'] = int(parameters.get('answer_after_ms', 0))
    session_id = str(parameters.get('session_id', 'quellor1'))
    session_path = _session_path(session_id)

    for action in ('PowerOff', 'Reboot', 'Halt', 'Suspend', 'Hibernate'):
        _export(mock, MAIN_IFACE, action, 'b', '', _request)
        _export(mock, MAIN_IFACE, action + 'WithFlags', 't', '', _request)
        _export(mock, MAIN_IFACE, 'Can' + action, '', 's', lambda: 'yes')

    def get_session(wanted):
        if wanted != session_id:
            raise dbus.exceptions.DBusException(f'No session "{wanted}" known',
                                                name='org.freedesktop.login1.NoSuchSession')
        return session_path

    _export(mock, MAIN_IFACE, 'GetSession', 's', 'o', get_session)
    _export(mock, MAIN_IFACE, 'GetSessionByPID', 'u', 'o', lambda pid: session_path)

    mock.AddObject(session_path, SESSION_IFACE, {'Id': session_id, 'Active': True}, [])
    _export(mockobject.objects[session_path], SESSION_IFACE, 'Terminate', '', '', _request)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='aas')
def GetWireCalls(_):
    return dbus.Array([dbus.Array(call, signature='s') for call in _state['calls']],
                      signature='as')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def ClearWireCalls(_):
    _state['calls'] = []


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetRefusing(_, refusing):
    _state['refusing'] = bool(refusing)
