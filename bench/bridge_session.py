"""veltrine-bridge as the benches drive it: started on a free port, spoken
to over one keep-alive connection, stopped when the bench is done."""

import http.client
import json
import os
import subprocess
import sys


class BridgeSession:
    """A running veltrine-bridge; `with BridgeSession(path) as bridge: ...`.

    With config_dir the bridge keeps its settings there, as it would in
    $XDG_CONFIG_HOME, instead of in the user's own."""

    def __init__(self, path, config_dir=None):
        environment = dict(os.environ)
        if config_dir is not None:
            environment["XDG_CONFIG_HOME"] = config_dir
        self.process = subprocess.Popen([path, "--port", "0"], stdout=subprocess.PIPE, text=True,
                                        env=environment)
        try:
            # "listening on http://127.0.0.1:PORT"
            port = int(self.process.stdout.readline().strip().rsplit(":", 1)[1])
        except (IndexError, ValueError):
            self.stop()
            sys.exit(f"{path} did not say where it listens")
        self.connection = http.client.HTTPConnection("127.0.0.1", port)

    def post(self, path, body):
        """(status, body bytes) of one POST with a JSON body."""
        self.connection.request("POST", path, body=json.dumps(body),
                                headers={"Content-Type": "application/json"})
        response = self.connection.getresponse()
        return response.status, response.read()

    def grant(self, path):
        """Lets the bridge read the file, as the user's choice in the open dialog would."""
        self.post("/test/dialog", {"paths": [path]})
        status, body = self.post("/ipc/choose_pdfs", {})
        if status != 200:
            sys.exit(f"could not grant the file: {body!r}")

    def stop(self):
        self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
