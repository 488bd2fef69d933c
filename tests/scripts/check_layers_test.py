#!/usr/bin/env python3
"""scripts/check-layers.py on small source trees of two layers, low beneath
high (high/sub a layer of its own above both), and a tests folder on top.

Each case writes one include into one file and expects the check to fail
naming that file, or to pass. The dependency mode is run on a real Ninja
build of such a tree, so that it reads what the compiler found."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

PROJECT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = PROJECT / "scripts" / "check-layers.py"

CMAKE_LISTS = "set(KBZN_FOLDERS\n    low high high/sub)\n"


def make_tree(root, files):
    (root / "CMakeLists.txt").write_text(CMAKE_LISTS)
    base = {
        "low/Low.h": "#pragma once\ninline int Low() { return 1; }\n",
        "high/High.h": "#pragma once\ninline int High() { return 2; }\n",
        "high/sub/Sub.h": "#pragma once\ninline int Sub() { return 3; }\n",
        "tests/Helper.h": "#pragma once\ninline int Helper() { return 4; }\n",
    }
    base.update(files)
    for name, text in base.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run(root, *extra):
    return subprocess.run([sys.executable, str(SCRIPT), "--root", str(root), *extra],
                          capture_output=True, text=True)


class SourceScan(unittest.TestCase):
    # (case, file, its text, whether the check must fail)
    CASES = [
        ("angle brackets", "low/A.cpp", "#include <high/High.h>\n", True),
        ("quotes from the root", "low/A.cpp", '#include "high/High.h"\n', True),
        ("dot-dot beside the file", "low/A.cpp", '#include "../high/High.h"\n', True),
        ("dot-dot from a subfolder", "low/deep/A.cpp", '#include "../../high/High.h"\n', True),
        ("header in a subfolder", "low/deep/A.h", "#include <high/High.h>\n", True),
        ("other extension", "low/A.inl", '#  include "high/High.h"\n', True),
        ("layer nested in a layer", "high/A.cpp", "#include <high/sub/Sub.h>\n", True),
        ("the tests' folder", "low/A.cpp", '#include "tests/Helper.h"\n', True),
        ("a header not there yet", "low/A.cpp", "#include <high/Missing.h>\n", True),
        ("downward", "high/A.cpp", '#include <low/Low.h>\n#include "../low/Low.h"\n', False),
        ("own folder, quoted beside", "high/sub/A.cpp", '#include "Sub.h"\n#include "../High.h"\n', False),
        ("system headers", "low/A.cpp", "#include <vector>\n#include <sys/types.h>\n", False),
        ("tests include anything", "tests/T.cpp", "#include <high/sub/Sub.h>\n", False),
    ]

    def test_cases(self):
        for case, name, text, fails in self.CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                make_tree(root, {name: text})
                result = run(root)
                self.assertEqual(result.returncode, 1 if fails else 0, result.stderr)
                if fails:
                    self.assertIn(name + ":", result.stderr)


@unittest.skipUnless(shutil.which("ninja") and shutil.which("c++"), "needs ninja and a compiler")
class DependencyScan(unittest.TestCase):
    def build(self, root, sources, linked_roots=False, compiler="c++", exists=False):
        """Compiles sources with the compiler's dependency files, as the
        CMake build does; returns the build tree. With linked_roots the
        headers are found as the CMake build finds them: each layer through
        an include root of its own in the build tree that links to it."""
        build = root / "build"
        build.mkdir(exist_ok=exists)
        includes = f"-I{root}"
        if linked_roots:
            includes = ""
            for layer in ("low", "high"):
                (build / "roots" / layer).mkdir(parents=True)
                (build / "roots" / layer / layer).symlink_to(root / layer)
                includes += f" -I{build / 'roots' / layer}"
        lines = ["rule cxx",
                 f"  command = {compiler} -MD -MF $out.d {includes} -c $in -o $out",
                 "  depfile = $out.d", "  deps = gcc"]
        for source in sources:
            lines.append(f"build {source}.o: cxx {root / source}")
        (build / "build.ninja").write_text("\n".join(lines) + "\n")
        subprocess.run(["ninja", "-C", str(build)], check=True, capture_output=True)
        return build

    def test_reads_the_headers_each_object_was_built_with(self):
        # Found from the source root, and through linked include roots (the
        # upward header must count as the file the link leads to, not as a
        # file of the build tree).
        for linked_roots in (False, True):
            with self.subTest(linked_roots=linked_roots), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                # The upward include is made by a macro, which no reading of
                # the text finds, and reached through a header of low's own.
                make_tree(root, {
                    "low/Via.h": "#pragma once\n#define HIGH_HEADER <high/High.h>\n#include HIGH_HEADER\n",
                    "low/A.cpp": '#include "low/Via.h"\nint A() { return High(); }\n',
                    "high/B.cpp": "#include <low/Low.h>\nint B() { return Low(); }\n",
                })
                self.assertEqual(run(root).returncode, 0)
                build = self.build(root, ["low/A.cpp", "high/B.cpp"], linked_roots)
                result = run(root, "--deps", str(build))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("low/A.cpp", result.stderr)
                self.assertIn("includes high/High.h", result.stderr)
                self.assertNotIn("high/B.cpp", result.stderr)

    def test_an_object_of_a_unity_batch(self):
        # CMake's unity build compiles a file of the build tree that includes
        # several sources of one library: an upward include by any of them
        # counts against that library.
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            make_tree(root, {
                "low/A.cpp": "int A() { return 1; }\n",
                "low/C.cpp": "#include <high/High.h>\nint C() { return High(); }\n",
            })
            batch = root / "build" / "CMakeFiles" / "low.dir" / "Unity" / "unity_0_cxx.cxx"
            batch.parent.mkdir(parents=True)
            batch.write_text(f'#include "{root / "low/A.cpp"}"\n#include "{root / "low/C.cpp"}"\n')
            build = self.build(root, ["build/CMakeFiles/low.dir/Unity/unity_0_cxx.cxx"], exists=True)
            result = run(root, "--deps", str(build))
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertIn("includes high/High.h", result.stderr)

    def test_downward_build_passes_and_an_empty_one_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            make_tree(root, {"high/B.cpp": "#include <low/Low.h>\nint B() { return Low(); }\n"})
            build = self.build(root, ["high/B.cpp"])
            result = run(root, "--deps", str(build))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("1 objects", result.stdout)
            os.remove(build / ".ninja_deps")
            self.assertEqual(run(root, "--deps", str(build)).returncode, 1)

    @unittest.skipUnless(shutil.which("clang++"), "needs clang")
    def test_a_file_the_compiler_reads_before_the_source(self):
        # clang's sanitizers name their ignore list ahead of the source, as
        # in the fuzzing build.
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            make_tree(root, {"low/A.cpp": "#include <high/High.h>\nint A() { return High(); }\n"})
            build = self.build(root, ["low/A.cpp"], compiler="clang++ -fsanitize=address")
            result = run(root, "--deps", str(build))
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertIn("low/A.cpp", result.stderr)


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja") and shutil.which("c++"),
                     "needs cmake, ninja and a compiler")
class IncludeRoots(unittest.TestCase):
    """The build itself refuses what the check reports: a library made by
    the project's kbzn_library exports only its own folder, so a header of
    a library not linked is not found. One small CMake tree, each case one
    object built on its own."""

    LISTS = {
        "CMakeLists.txt": (
            "cmake_minimum_required(VERSION 3.25)\nproject(Roots CXX)\n" + CMAKE_LISTS +
            f"include({PROJECT / 'cmake' / 'Project.cmake'})\n"
            "add_subdirectory(low)\nadd_subdirectory(high)\n"
            "add_executable(on_low tests/OnLow.cpp)\ntarget_link_libraries(on_low PRIVATE low)\n"
            "add_executable(on_high tests/OnHigh.cpp)\ntarget_link_libraries(on_high PRIVATE high)\n"),
        "low/CMakeLists.txt": "kbzn_library(low SOURCES Low.cpp Up.cpp)\n",
        "high/CMakeLists.txt": "kbzn_library(high SOURCES High.cpp PUBLIC_DEPS low)\n",
    }
    # (case, object, source, its text, whether it must build)
    CASES = [
        ("own folder", "low/CMakeFiles/low.dir/Low.cpp.o", "low/Low.cpp",
         '#include "low/Low.h"\nint LowValue() { return Low(); }\n', True),
        ("downward", "high/CMakeFiles/high.dir/High.cpp.o", "high/High.cpp",
         '#include "high/High.h"\n#include "low/Low.h"\nint HighValue() { return High() + Low(); }\n', True),
        ("upward", "low/CMakeFiles/low.dir/Up.cpp.o", "low/Up.cpp",
         '#include "high/High.h"\nint UpValue() { return High(); }\n', False),
        ("a program, beneath what it links", "CMakeFiles/on_low.dir/tests/OnLow.cpp.o", "tests/OnLow.cpp",
         '#include "high/High.h"\nint main() { return High(); }\n', False),
        ("a program, through what it links", "CMakeFiles/on_high.dir/tests/OnHigh.cpp.o", "tests/OnHigh.cpp",
         '#include "low/Low.h"\nint main() { return Low(); }\n', True),
    ]

    def test_a_header_of_a_library_not_linked_is_not_found(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            make_tree(root, {**self.LISTS, **{source: text for _, _, source, text, _ in self.CASES}})
            build = root / "build"
            subprocess.run(["cmake", "-S", str(root), "-B", str(build), "-G", "Ninja"],
                           check=True, capture_output=True)
            for case, obj, source, _, builds in self.CASES:
                with self.subTest(case):
                    result = subprocess.run(["ninja", "-C", str(build), obj], capture_output=True, text=True)
                    self.assertEqual(result.returncode == 0, builds, result.stdout)
                    if not builds:
                        self.assertIn("high/High.h", result.stdout)
            # What did build was read through the links, and is checked as
            # the source tree's own files.
            result = run(root, "--deps", str(build))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("2 objects", result.stdout)


if __name__ == "__main__":
    unittest.main()
