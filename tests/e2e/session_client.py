"""One velmora-invoke --session process driven call by call, for the tests whose commands share a
manager's state (an open image session, a preview cache) between calls."""
import json


class Session:
    """Each call waits for its own answer; the events emitted meanwhile are kept in `events`."""

    def __init__(self, invoke):
        self.proc = invoke.session()
        self.events = []
        self.next_id = 0

    def _send(self, cmd, args):
        self.next_id += 1
        self.proc.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args or {}}) + "\n")
        return self.next_id

    def _answers(self, ids):
        answers = {}
        while len(answers) < len(ids):
            line = json.loads(self.proc.stdout.readline())
            if line.get("id") in ids:
                answers[line["id"]] = line
            else:
                self.events.append(line)
        return [answers[i] for i in ids]

    def call(self, cmd, args=None):
        sent = self._send(cmd, args)
        self.proc.stdin.flush()
        return self._answers([sent])[0]

    def together(self, *calls):
        """Sends every (cmd, args) at once, then answers them in the order sent."""
        ids = [self._send(cmd, args) for cmd, args in calls]
        self.proc.stdin.flush()
        return self._answers(ids)

    def interrupt(self, cmd, args, when, *calls):
        """Sends `cmd`; at the first event whose payload `when` accepts, sends every (cmd, args) of
        `calls` (a cancel, a second batch). Answers all of them in the order sent, None for a call
        never sent because no event was accepted."""
        ids, pending, answers = [self._send(cmd, args)], list(calls), {}
        self.proc.stdin.flush()
        while len(answers) < len(ids):
            line = json.loads(self.proc.stdout.readline())
            if "id" in line:
                answers[line["id"]] = line
                continue
            self.events.append(line)
            if pending and when(line.get("payload", {})):
                ids += [self._send(c, a) for c, a in pending]
                pending = []
                self.proc.stdin.flush()
        return [answers[i] for i in ids] + [None] * len(pending)

    def payloads(self, event):
        return [line["payload"] for line in self.events if line.get("event") == event]

    def ok(self, cmd, args=None):
        answer = self.call(cmd, args)
        assert "ok" in answer, answer
        return answer["ok"]

    def error(self, cmd, args=None):
        answer = self.call(cmd, args)
        assert "error" in answer, answer
        return answer["error"]

    def close(self, timeout=60):
        self.proc.stdin.close()
        self.proc.wait(timeout=timeout)
