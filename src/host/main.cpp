/*
 * Process entry point.
 */
#include "host_main.h"

int main(int argc, char **argv)
{
    // The value from hostMain becomes the process exit code.
    return vesk::host::hostMain(argc, argv);
}
