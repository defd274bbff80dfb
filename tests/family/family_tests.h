#pragma once

// Each test class of the family suite, run in turn by tst_family.
int runFamilyRecordsTests(int argc, char **argv);
int runFamilyStoreTests(int argc, char **argv);
int runFamilyRepositoryTests(int argc, char **argv);
int runFamilyCubitTests(int argc, char **argv);
int runSosCubitTests(int argc, char **argv);
