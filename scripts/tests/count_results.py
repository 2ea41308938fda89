"""scripts/count-results on result folders made here: the closing count,
and above it, under "== failed", each failed test program and case with
the first line of its failure (a scenario script's, as
scripts/wine/run-scenario records it)."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

COUNT = Path(__file__).resolve().parents[1] / "count-results"
RUN_SCENARIO = Path(__file__).resolve().parents[1] / "wine" / "run-scenario"

# A scenario script whose failures span lines: a subtest's, and an error's.
SCRIPT = """
import unittest


class Checks(unittest.TestCase):

    def test_plans(self):
        for plan in (["end"], ["slow"]):
            with self.subTest(plan=plan):
                self.assertEqual(plan, ["end"], "the plan")

    def test_display(self):
        raise RuntimeError("Xvfb ended before it was up\\nits words")

    def test_passes(self):
        pass
"""


def gtest_xml(cases):
    """A GoogleTest result file: cases (suite, name, failure message or
    None)."""
    rows = []
    for suite, name, message in cases:
        if message is None:
            rows.append(f'<testcase name="{name}" classname="{suite}" status="run" result="completed"/>')
        else:
            quoted = message.replace("&", "&amp;").replace('"', "&quot;").replace("\n", "&#x0A;")
            rows.append(f'<testcase name="{name}" classname="{suite}" status="run" result="completed">'
                        f'<failure message="{quoted}" type=""><![CDATA[{message}]]></failure></testcase>')
    return "<testsuites><testsuite name=\"s\">" + "".join(rows) + "</testsuite></testsuites>\n"


def ctest_junit(programs):
    """ctest's own results: programs (name, failed, its output)."""
    rows = []
    for name, failed, output in programs:
        status = "fail" if failed else "run"
        fault = '<failure message="Failed"/>' if failed else ""
        rows.append(f'<testcase name="{name}" classname="{name}" time="1.5" status="{status}">{fault}'
                    f'<system-out>{output}</system-out></testcase>')
    return "<testsuite>" + "".join(rows) + "</testsuite>\n"


class CountResults(unittest.TestCase):

    def test_the_last_lines_name_each_failed_check_with_its_first_line_above_the_count(self):
        gtest_failure = "/src/gwcore/tests/table_test.cpp:42\nExpected equality of these values:\n  rows\n    Which is: 3"
        cases = (  # (result files {name: text}, ctest's programs, the closing lines, exit code)
            ({"table_tests": gtest_xml([("Table", "Reads", None), ("Table", "Sorts", None)])},
             [("table_tests", False, "")], ["2 passed, 0 failed"], 0),
            ({"table_tests": gtest_xml([("Table", "Reads", None), ("Table", "Sorts", gtest_failure)]),
              "wine_harness": gtest_xml([("Harness", "test_starts", "AssertionError: 3 != 5 : the log"),
                                         ("Harness", "test_ends", None)])},
             [("table_tests", True, ""), ("wine_harness", True, "")],
             ["== failed",
              "  table_tests Table.Sorts: /src/gwcore/tests/table_test.cpp:42: Expected equality of these values:",
              "  wine_harness Harness.test_starts: AssertionError: 3 != 5 : the log",
              "2 passed, 2 failed"], 1),
            # A program that ended outside its cases (a sanitizer, a
            # crash, ctest's timeout) and one whose results are broken.
            ({"unzip_tests": gtest_xml([("Unzip", "Inflates", None)]), "broken": "<testsuites><testsuite"},
             [("unzip_tests", True, "[ RUN ] Unzip.Stored\nSUMMARY: AddressSanitizer: heap-buffer-overflow\n")],
             ["== failed",
              "  broken: unreadable result file {folder}/broken.xml",
              "  unzip_tests: the program failed outside its test cases (Failed); its last line: "
              "SUMMARY: AddressSanitizer: heap-buffer-overflow",
              "1 passed, 2 failed"], 1),
        )
        for files, programs, closing, code in cases:
            with self.subTest(files=sorted(files)), tempfile.TemporaryDirectory() as folder:
                for name, text in files.items():
                    Path(folder, f"{name}.xml").write_text(text)
                Path(folder, "ctest.junit").write_text(ctest_junit(programs))
                r = subprocess.run([sys.executable, str(COUNT), "--slowest", "2", folder],
                                   capture_output=True, text=True)
                lines = r.stdout.splitlines()
                self.assertEqual(lines[-len(closing):], [line.format(folder=folder) for line in closing], r.stdout)
                # Nothing of the list comes before it.
                self.assertEqual(r.stdout.count("== failed"), 1 if len(closing) > 1 else 0, r.stdout)
                self.assertEqual(r.returncode, code, r.stderr)

    def test_a_scenarios_failure_is_named_by_its_exceptions_first_line_and_its_subtests_values(self):
        with tempfile.TemporaryDirectory() as folder:
            script = Path(folder, "checks.py")
            script.write_text(SCRIPT)
            results = Path(folder, "results")
            results.mkdir()
            subprocess.run([sys.executable, str(RUN_SCENARIO), "--xml", str(results / "checks.xml"), str(script)],
                           capture_output=True, text=True)
            r = subprocess.run([sys.executable, str(COUNT), str(results)], capture_output=True, text=True)
            self.assertEqual(r.stdout.splitlines()[-4:], [
                "== failed",
                "  checks Checks.test_display: RuntimeError: Xvfb ended before it was up",
                "  checks Checks.test_plans: (plan=['slow']): AssertionError: Lists differ: ['slow'] != ['end']",
                "1 passed, 2 failed"], r.stdout)
