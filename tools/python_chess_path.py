"""Where the tools find python-chess. It is pure Python and not in Debian 12: .ci/run unpacks
the archive of ../shared/tools into build-clients/, and by hand the same command does:

    mkdir -p build-clients && tar -xzf ../shared/tools/python-chess-1.11.2.tar.gz -C build-clients

A tool takes --python-chess DIR (the folder holding chess/) for another copy; without that
folder, a python-chess already importable (on PYTHONPATH) is used.

    from python_chess_path import python_chess_argument, import_python_chess
    python_chess_argument(parser)
    ...
    chess = import_python_chess(args.python_chess)
"""
import importlib
import os
import sys

from engine_process import ROOT

DEFAULT_FOLDER = os.path.join(ROOT, "build-clients", "python-chess-1.11.2")


def python_chess_argument(parser):
    """Adds --python-chess DIR to a tool's parser."""
    parser.add_argument("--python-chess", default=DEFAULT_FOLDER, metavar="DIR",
                        help="python-chess's source, the folder holding chess/ (default: %(default)s)")


def import_python_chess(folder=DEFAULT_FOLDER):
    """The chess package from folder, else the one on the path; exits with the command that
    unpacks it when there is none."""
    if os.path.isdir(os.path.join(folder, "chess")):
        sys.path.insert(0, os.path.abspath(folder))
    try:
        return importlib.import_module("chess")
    except ImportError:
        sys.exit(f"python-chess is not in {folder} nor on the path; unpack it with\n"
                 f"  mkdir -p build-clients && tar -xzf ../shared/tools/python-chess-1.11.2.tar.gz -C build-clients\n"
                 f"(from the repository) or name its folder with --python-chess DIR")
