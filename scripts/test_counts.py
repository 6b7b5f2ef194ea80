"""Prints the closing line of counts of CTest runs:
test_counts.py <ctest junit> <results folder> [<further ctest junit> ...].

A CTest test that wrote Google Test results (a shard of a test program) counts as its cases; one
that failed without a failed case among them (a crash, a sanitizer report at exit, a timeout)
counts one failure more. Any other CTest test counts as itself. Skipped cases are grouped by
their reason (the message of GTEST_SKIP, without the source position before it), most first.
"""
import collections
import os
import sys
import xml.etree.ElementTree as ET


def skip_reason(case):
    """The reason a skipped Google Test case gives: the message's last line."""
    element = case.find("skipped")
    message = (element.get("message") or element.text or "") if element is not None else ""
    lines = [line.strip() for line in message.splitlines() if line.strip()]
    return lines[-1] if lines else "no reason given"


junit, results, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
passed = failed = skipped = 0
reasons = collections.Counter()
tests = [t for j in [junit] + extra if os.path.exists(j) for t in ET.parse(j).getroot().iter("testcase")]
for test in tests:
    status = test.get("status")
    path = os.path.join(results, test.get("name").replace("/", "-") + ".xml")
    if os.path.exists(path):
        case_failures = 0
        for case in ET.parse(path).getroot().iter("testcase"):
            if case.find("failure") is not None:
                case_failures += 1
            elif case.get("result") == "skipped":
                skipped += 1
                reasons[skip_reason(case)] += 1
            elif case.get("status") == "run":
                passed += 1
        failed += case_failures
        if status == "fail" and case_failures == 0:
            failed += 1
    elif status == "fail":
        failed += 1
    elif status == "run":
        passed += 1
    else:
        skipped += 1
        reasons["CTest test not run"] += 1
why = "; ".join(f"{n}: {reason}" for reason, n in sorted(reasons.items(), key=lambda item: (-item[1], item[0])))
print(f"ctest: {passed} passed, {failed} failed, {skipped} skipped" + (f" ({why})" if why else ""))
