// Placeholder entry so the tree builds while the director lands.
int main() { return 0; }
