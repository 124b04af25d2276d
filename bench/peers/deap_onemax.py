"""OneMax with DEAP: 1,000-bit lists, population 1,000, tournament of 2, one-point crossover
with probability 0.9, mutation 0.001 per bit, 100 generations. Prints the wall time of the
evolution in milliseconds and the best fitness.

With --count it runs once more with the random module's draws counted and prints
"<evaluations> <draws>" instead, to compare the work with a peer's (the counting slows the
run, so it is not timed)."""
import random
import sys
import time

from deap import algorithms, base, creator, tools

COUNT = "--count" in sys.argv[1:]
draws = 0
evaluations = 0

if COUNT:
    # DEAP's operators call these through the random module at each use, so wrapping the
    # module's functions counts every draw of the run (randint and choice do not go through
    # random.random, so nothing is counted twice).
    def counted(fn):
        def wrapper(*args, **kwargs):
            global draws
            draws += 1
            return fn(*args, **kwargs)
        return wrapper
    random.random = counted(random.random)
    random.randint = counted(random.randint)
    random.choice = counted(random.choice)


def evaluate(ind):
    global evaluations
    evaluations += 1
    return (sum(ind),)


creator.create("FitnessMax", base.Fitness, weights=(1.0,))
creator.create("Individual", list, fitness=creator.FitnessMax)

toolbox = base.Toolbox()
toolbox.register("attr_bool", random.randint, 0, 1)
toolbox.register("individual", tools.initRepeat, creator.Individual, toolbox.attr_bool, 1000)
toolbox.register("population", tools.initRepeat, list, toolbox.individual)
toolbox.register("evaluate", evaluate)
toolbox.register("mate", tools.cxOnePoint)
toolbox.register("mutate", tools.mutFlipBit, indpb=0.001)
toolbox.register("select", tools.selTournament, tournsize=2)

random.seed(12345)
t0 = time.perf_counter()
pop = toolbox.population(n=1000)
# mutpb=1.0: every child goes through the per-bit mutation, as in the other programs.
pop, _ = algorithms.eaSimple(pop, toolbox, cxpb=0.9, mutpb=1.0, ngen=100, verbose=False)
t1 = time.perf_counter()
if COUNT:
    print("%d %d" % (evaluations, draws))
else:
    print("%.3f %g" % ((t1 - t0) * 1000.0, max(ind.fitness.values[0] for ind in pop)))
