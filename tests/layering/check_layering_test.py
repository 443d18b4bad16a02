#!/usr/bin/env python3
"""The layering check over small trees laid out here: each crossing include
fails it, naming the file, the line and the include; a tree that keeps to
the link lines passes. Argument: the check."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# Every good tree holds these; a row adds one file.
GOOD = {
    "base/text.h": "#pragma once\n#include <string>\n",
    "planning/listing.cpp": '#include "planning/listing.h"\n#include "base/text.h"\n',
    "carry/journal/run_journal.cpp": '#include "carry/journal/run_journal.h"\n#include "carry/last_run.h"\n',
    "photo_dates/metadata_time.cpp": '#include <exiv2/exiv2.hpp>\n#include "base/text.h"\n',
    "window/zolvane_app.cpp": '#include <QWidget>\n#include "planning/listing.h"\n#include "carry/last_run.h"\n',
    "main.cpp": '#include <QApplication>\n#include "window/zolvane_app.h"\n',
    "tests/planning/listing_test.cpp": '#include "tests/support/temp_folder.h"\n#include "planning/listing.h"\n',
    "tests/window/window_test.cpp": '#include <QTest>\n#include "tests/window/window_fixture.h"\n',
    "bench/bench_run.cpp": '#include "carry/carry_out.h"\n#include "planning/rename_plan.h"\n',
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayeringCheck(unittest.TestCase):
    def test_a_tree_within_the_link_lines_passes(self):
        code, out = run_check(GOOD)
        self.assertEqual((code, out), (0, ""))

    def test_each_crossing_fails_naming_file_line_and_include(self):
        rows = [
            # (file, its text, what the failure must say)
            ("planning/name_parts.cpp", '#include <string>\n#include "carry/take_back.h"\n',
             'planning/name_parts.cpp:2: planning may not include "carry/take_back.h"'),
            ("carry/take_back.cpp", '#include "planning/rename_plan.h"\n',
             'carry/take_back.cpp:1: carry may not include "planning/rename_plan.h"'),
            ("base/error_text.cpp", '#include "planning/plan_error.h"\n',
             'base/error_text.cpp:1: base may not include "planning/plan_error.h"'),
            ("carry/journal/journal_file.cpp", "#include <QString>\n",
             "carry/journal/journal_file.cpp:1: carry may not include <QString> (Qt)"),
            ("planning/date_format.cpp", "#ifdef _WIN32\n#  include <QtCore/QDateTime>\n#endif\n",
             "planning/date_format.cpp:2: planning may not include <QtCore/QDateTime> (Qt)"),
            ("planning/dated.cpp", "#include <exiv2/exiv2.hpp>\n",
             "planning/dated.cpp:1: planning may not include <exiv2/exiv2.hpp> (exiv2)"),
            ("faces/catalogue.cpp", "#include <QString>\n",
             "faces/catalogue.cpp:1: faces may not include <QString> (Qt)"),
            ("faces/preview_lines.cpp", '#include "window/path_text.h"\n',
             'faces/preview_lines.cpp:1: faces may not include "window/path_text.h"'),
            ("tests/carry/undo_test.cpp", '#include "window/zolvane_app.h"\n',
             'tests/carry/undo_test.cpp:1: tests/carry may not include "window/zolvane_app.h"'),
            ("tests/planning/listing_more_test.cpp", '#include "tests/window/window_fixture.h"\n',
             'tests/planning/listing_more_test.cpp:1: tests/planning may not include "tests/window/window_fixture.h"'),
            ("photo_dates/photo_file.cpp", '#include "carry/system_call.h"\n',
             'photo_dates/photo_file.cpp:1: photo_dates may not include "carry/system_call.h"'),
        ]
        for name, text, said in rows:
            with self.subTest(name):
                files = dict(GOOD)
                files[name] = text
                code, out = run_check(files)
                self.assertEqual(code, 1)
                self.assertEqual(out.splitlines(), [said])

    def test_a_tree_without_sources_fails(self):
        code, _ = run_check({"README.md": "nothing to check\n"})
        self.assertEqual(code, 1)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
