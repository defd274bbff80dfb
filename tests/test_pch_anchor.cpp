// The source the suites' shared precompiled header is built with; it runs no test.
int main()
{
    return 0;
}
