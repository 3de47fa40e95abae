// Stand-in for the application's main module.
int main() { return 2; }
