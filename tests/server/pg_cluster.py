"""A PostgreSQL cluster of a test's own, made and removed by pg_cluster.sh beside this file."""

import os
import subprocess

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pg_cluster.sh")


class Cluster:
    def __init__(self, folder):
        self.folder = folder

    def start(self):
        """Makes and starts the cluster; returns its URL. It goes when this process does, if not before."""
        done = subprocess.run([SCRIPT, "start", self.folder, str(os.getpid())], check=True,
                              stdout=subprocess.PIPE, text=True)
        return done.stdout.strip()

    def stop(self):
        subprocess.run([SCRIPT, "stop", self.folder], check=True)
