// The entry point of the floor checks: they are linked, never run.
int main() {
    return 0;
}
