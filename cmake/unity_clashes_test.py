#!/usr/bin/env python3
"""The unity build's check for shared file-local names, on small pairs of files."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_clashes  # noqa: E402

# (what the pair shows, first file, second file, the clashing names the check must report)
CASES = [
    ("the same constant twice",
     "namespace {\nconstexpr float kPanelSeconds = 0.3f;\n}\n",
     "namespace {\nconstexpr float kPanelSeconds = 0.2f;\n}\n",
     {"kPanelSeconds"}),
    ("two functions of one name with other parameters, which compile as quiet overloads",
     "namespace {\nstd::string WithCell(const std::string& t, const std::string& id) { return t; }\n}\n",
     "namespace {\nstd::string WithCell(const std::string& t, int line) { return t; }\n}\n",
     {"WithCell"}),
    ("statics at namespace scope, a template and constants initialized with braces",
     "static int Count(int n) { return n; }\n"
     "namespace {\ntemplate <class T>\nT Clamp(T v) { return v; }\n"
     "constexpr Color kGround{250, 240, 220, 255};\n}\n",
     "namespace {\nstatic int Count(double n) { return 1; }\n}\n"
     "namespace {\ntemplate <typename T> T Clamp(T v, T lo) { return v; }\n"
     "const Color kGround{1, 2, 3, 4};\n}\n",
     {"Count", "Clamp", "kGround"}),
    ("a lambda, a struct and an alias",
     "namespace {\nconst auto Tap = [](Game& g) { g.Tap(); };\nstruct Probe { int a; };\n"
     "using Row = std::vector<int>;\n}\n",
     "namespace {\nvoid Tap(Game& g, int times) {}\nclass Probe {};\nusing Row = std::vector<long>;\n}\n",
     {"Tap", "Probe", "Row"}),
    ("a helper of its own beside one that another file brings in with a using-declaration",
     "using shell_test::Click;\n",
     "namespace {\nvoid Click(Game& g, const std::string& path) {}\n}\n",
     {"Click"}),
    ("the same name in different namespaces, and the same using-declaration twice",
     "namespace ui {\nnamespace {\nconstexpr float kPanelSeconds = 0.3f;\n}\n}  // namespace ui\n"
     "using testing_support::Game;\n",
     "namespace {\nconstexpr float kPanelSeconds = 0.2f;\n}\nusing testing_support::Game;\n",
     set()),
    ("names meant to be overloaded by type, and the test macros",
     "namespace {\nvoid PrintTo(const Way& w, std::ostream* os) {}\n"
     "bool operator==(const Way& a, const Way& b) { return true; }\nTEST(Way, Ends) { EXPECT_TRUE(1); }\n}\n",
     "namespace {\nvoid PrintTo(const Failure& f, std::ostream* os) {}\n"
     "bool operator==(const Failure& a, const Failure& b) { return true; }\nTEST(Failure, Shows) {}\n}\n",
     set()),
    ("names inside functions, classes, comments, strings and preprocessor lines",
     "namespace {\nint First() {\n  int count = 0;\n  return count;\n}\n"
     "struct A {\n  int size = 1;\n  void Run() {}\n};\n"
     "// namespace { int kHidden = 1; }\n"
     "const char* kText = \"namespace { int kQuoted = 1; } {\";\n"
     "const char* kRaw = R\"x(namespace { int kRawHidden; } })x\";\n"
     "#define SHOW(x) { int kMacro = x; }\n}\n",
     "namespace {\nint Second() {\n  int count = 1;\n  return count;\n}\n"
     "struct B {\n  int size = 2;\n  void Run() {}\n};\n"
     "/* namespace { int kHidden = 2; } */\nint kQuoted = 0, kRawHidden = 0, kMacro = 0;\n}\n",
     set()),
]


class UnityClashesTest(unittest.TestCase):
    def test_reports_exactly_the_shared_names(self):
        for what, first, second, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                paths = []
                for name, text in (("a.cpp", first), ("b.cpp", second)):
                    paths.append(os.path.join(folder, name))
                    with open(paths[-1], "w", encoding="utf-8") as f:
                        f.write(text)
                found = {name for _, name, _ in unity_clashes.local_names(paths[0])} & {
                    name for _, name, _ in unity_clashes.local_names(paths[1])}
                clashes = unity_clashes.clashes_in("unit", paths)
                reported = {line.split(": ")[1].split("::")[-1] for line in clashes}
                self.assertEqual(reported, expected, f"{what}: both files have {sorted(found)}")

    def test_exit_status_tells_whether_there_is_a_clash(self):
        with tempfile.TemporaryDirectory() as folder:
            a, b, c = (os.path.join(folder, n) for n in ("a.cpp", "b.cpp", "c.cpp"))
            for path, text in ((a, "namespace {\nint kOne = 1;\n}\n"), (b, "namespace {\nint kOne = 2;\n}\n"),
                               (c, "namespace {\nint kTwo = 2;\n}\n")):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            self.assertEqual(unity_clashes.main([f"apart={a},{c}", f"alone={b}"]), 0)
            self.assertEqual(unity_clashes.main([f"apart={a},{c}", f"together={a},{b}"]), 1)


if __name__ == "__main__":
    unittest.main()
